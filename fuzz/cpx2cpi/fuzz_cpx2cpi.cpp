// Feeds arbitrary bytes to the converter's reader. Random bytes rarely pass the checksums, so
// each input is also tried with its checksums mended, which lets the unpacker and the filter
// see it; and the filter alone gets the raw bytes.
#include "cpx_reader.h"

#include <cstring>
#include <vector>

#include <ucl/ucl.h>

#include "fence.h"

namespace {

Fenced raw, mended;

void check(const uint8_t* data, size_t size) {
    std::vector<uint8_t> plain;
    std::string reason;
    int status = unpackCpx(data, size, plain, reason);
    if (status != cpxOk && status != cpxNotCompressed && status != cpxDamaged) __builtin_trap();
    if (status == cpxOk && (plain.size() < 8 || plain[0] != 0xFF)) __builtin_trap();
    if (status != cpxOk && (!plain.empty() || reason.empty())) __builtin_trap();
}

void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> 8 * i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(fence(raw, data, size), size);

    size_t at = findCpxHeader(data, size);
    if (at != SIZE_MAX && size - at >= cpxHeaderSize) {
        std::vector<uint8_t> f(data, data + size);
        uint8_t* h = f.data() + at;
        h[5] = 1;
        h[6] = 4;
        size_t cLen = size_t(h[18] | h[19] << 8);
        size_t room = size - at - cpxHeaderSize;
        if (cLen > room) {
            cLen = room;
            h[18] = uint8_t(cLen), h[19] = uint8_t(cLen >> 8);
        }
        static const bool ready = ucl_init() == UCL_E_OK;
        if (ready) putLe32(h + 12, ucl_adler32(1, h + cpxHeaderSize, ucl_uint(cLen)));
        h[21] = cpxHeaderChecksum(h);
        check(fence(mended, f.data(), f.size()), f.size());
    }

    if (size > 0) {
        std::vector<uint8_t> buf(data + 1, data + size);
        undoCallFilter(buf.data(), buf.size(), data[0] % 8);
    }
    return 0;
}
