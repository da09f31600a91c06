#include "formats/gzip.h"

#include <zlib.h>

namespace {

constexpr uint8_t gzipMagic[2] = {0x1F, 0x8B};
constexpr int gzipWindow = 16 + MAX_WBITS; // zlib's way of asking for the gzip wrapper
constexpr std::size_t chunk = 64 * 1024;

bool damaged(FontError& error, const z_stream& z, const char* what) {
    error = {"byte " + std::to_string(z.total_in), "damaged gzip stream", what ? what : ""};
    return false;
}

} // namespace

bool isGzip(const Bytes& data) {
    return data.size() >= 2 && data[0] == gzipMagic[0] && data[1] == gzipMagic[1];
}

bool gunzip(const Bytes& data, Bytes& out, std::size_t limit, FontError& error) {
    out.clear();
    z_stream z{};
    if (inflateInit2(&z, gzipWindow) != Z_OK) return damaged(error, z, "no memory");
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    bool ok = true;
    for (;;) {
        const std::size_t had = out.size();
        out.resize(had + chunk);
        z.next_out = out.data() + had;
        z.avail_out = uInt(chunk);
        const int r = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - z.avail_out);
        if (out.size() > limit) {
            error = {"byte " + std::to_string(z.total_in), "unpacks too large",
                     "more than " + std::to_string(limit) + " bytes"};
            ok = false;
            break;
        }
        if (r == Z_STREAM_END) {
            if (z.avail_in == 0) break;
            // Members may follow one another, as gzip itself writes them when appending.
            if (inflateReset(&z) != Z_OK) {
                ok = damaged(error, z, z.msg);
                break;
            }
            continue;
        }
        if (r == Z_BUF_ERROR && z.avail_in == 0) {
            ok = damaged(error, z, "cut off");
            break;
        }
        if (r != Z_OK) {
            ok = damaged(error, z, z.msg);
            break;
        }
    }
    inflateEnd(&z);
    return ok;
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
