#include "hostile_inputs.h"

#include <fcntl.h>
#include <unistd.h>

namespace safety {

using fonttest::Bytes;

namespace {

constexpr uint32_t sheetWidth = 8209, sheetHeight = 16401; // 16 x 16 glyphs of 8 x 16 at 64
constexpr std::size_t piece = 1 << 16;

void put32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
    put32(png, uint32_t(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

} // namespace

Bytes pngDeclaringTheLargestSheet() {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, sheetWidth);
    put32(header, sheetHeight);
    header.insert(header.end(), {8, 0, 0, 0, 0}); // 8-bit gray, not interlaced
    chunk(png, "IHDR", header);
    // The first row's filter byte and a few pixels, deflated: the rest never comes.
    const Bytes row(64, 0);
    Bytes packed(compressBound(uLong(row.size())));
    uLongf size = uLongf(packed.size());
    compress2(packed.data(), &size, row.data(), uLong(row.size()), Z_BEST_COMPRESSION);
    packed.resize(size);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

Bytes pngWithAChunkPastTheEnd() {
    Bytes png = pngDeclaringTheLargestSheet();
    png.resize(claimingChunkAt);
    put32(png, 1951551059);
    png.insert(png.end(), {'t', 'E', 'X', 't', 'a', 'b', 'c', 0, 1, 2, 3, 4});
    return png;
}

Bytes gzipOfLongRun(const std::string& head, char fill, std::size_t count,
                    const std::string& tail) {
    Bytes out;
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes buffer(piece);
    const auto feed = [&](const uint8_t* data, std::size_t n, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = uInt(n);
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(reinterpret_cast<const uint8_t*>(head.data()), head.size(), Z_NO_FLUSH);
    const Bytes run(piece, uint8_t(fill));
    for (std::size_t left = count; left > 0;) {
        const std::size_t n = std::min(left, run.size());
        feed(run.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    feed(reinterpret_cast<const uint8_t*>(tail.data()), tail.size(), Z_FINISH);
    deflateEnd(&z);
    return out;
}

Bytes gzipOfBdfWithALongLine() {
    return gzipOfLongRun("STARTFONT 2.1\nCOMMENT ", 'x', longLineBytes,
                         "\n" + bdfBoxAtTheEdge("0 -4", "0 -4").substr(14));
}

bool makeSparseFile(const std::string& path, const Bytes& head, std::uint64_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = write(fd, head.data(), head.size()) == ssize_t(head.size()) &&
                    ftruncate(fd, off_t(size)) == 0;
    close(fd);
    return ok;
}

} // namespace safety
