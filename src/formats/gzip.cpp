#include "formats/gzip.h"

#include <algorithm>

#include <zlib.h>

namespace {

constexpr uint8_t gzipMagic[2] = {0x1F, 0x8B};
constexpr int gzipWindow = 16 + MAX_WBITS; // zlib's way of asking for the gzip wrapper

} // namespace

struct GzipReader::Stream {
    z_stream s{};
    bool ready = false;
};

bool isGzip(ByteView data) {
    return data.size() >= 2 && data[0] == gzipMagic[0] && data[1] == gzipMagic[1];
}

GzipReader::GzipReader(ByteView input) : data(input), z(new Stream) {
    z->ready = inflateInit2(&z->s, gzipWindow) == Z_OK;
    if (!z->ready) damaged("no memory");
    z->s.next_in = const_cast<Bytef*>(data.data());
    z->s.avail_in = uInt(data.size());
}

GzipReader::~GzipReader() {
    if (z->ready) inflateEnd(&z->s);
    delete z;
}

// The place in the whole stream: zlib's own count starts again with each member.
std::size_t GzipReader::consumed() const { return data.size() - z->s.avail_in; }

bool GzipReader::damaged(const char* what) {
    why = {"byte " + std::to_string(consumed()), "damaged gzip stream", what ? what : ""};
    broken = true;
    return false;
}

bool GzipReader::read(Bytes& out, std::size_t most) {
    if (ended || broken || most == 0) return false;
    const std::size_t had = out.size();
    out.resize(had + most);
    z_stream& s = z->s;
    s.next_out = out.data() + had;
    s.avail_out = uInt(most);
    for (;;) {
        const int r = inflate(&s, Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            const Bytef* rest = s.next_in;
            if (std::all_of(rest, rest + s.avail_in, [](Bytef b) { return b == 0; })) {
                ended = true;
                break;
            }
            // Members may follow one another, as gzip itself writes them when appending.
            if (inflateReset(&s) != Z_OK) {
                damaged(s.msg);
                break;
            }
        } else if (r == Z_BUF_ERROR && s.avail_in == 0) {
            damaged("cut off");
            break;
        } else if (r != Z_OK) {
            damaged(s.msg);
            break;
        }
        if (s.avail_out < most) break;
    }
    const std::size_t got = most - s.avail_out;
    out.resize(had + got);
    total += got;
    return got > 0;
}

FontError unpacksTooLarge(const GzipReader& z, std::size_t limit) {
    return {"byte " + std::to_string(z.consumed()), "unpacks too large",
            "more than " + std::to_string(limit) + " bytes"};
}

bool gunzip(const Bytes& data, std::size_t limit, Bytes& out, FontError& error) {
    GzipReader z(data);
    out.clear();
    while (z.read(out, 64 * 1024))
        if (out.size() > limit) {
            error = unpacksTooLarge(z, limit);
            return false;
        }
    if (z.failed()) error = z.error();
    return !z.failed();
}

Bytes gzipBytes(const Bytes& data) {
    Bytes out;
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return out;
    out.resize(deflateBound(&z, uLong(data.size())) + 32);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int r = deflate(&z, Z_FINISH);
    out.resize(r == Z_STREAM_END ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}
