#include "cpx_reader.h"

#include <algorithm>
#include <cstring>

#include <ucl/ucl.h>

namespace {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool uclReady() {
    static const bool ready = ucl_init() == UCL_E_OK;
    return ready;
}

int damaged(std::string& reason, const char* why) {
    reason = why;
    return cpxDamaged;
}

} // namespace

size_t findCpxHeader(const uint8_t* data, size_t size) {
    size_t limit = size < cpxMagicSearch ? size : cpxMagicSearch;
    for (size_t i = 2; i + 4 <= limit; ++i)
        if (std::memcmp(data + i, "UPX!", 4) == 0) return i;
    return SIZE_MAX;
}

uint8_t cpxHeaderChecksum(const uint8_t* hdr) {
    unsigned sum = 0;
    for (int i = 4; i <= 20; ++i)
        sum += hdr[i];
    return uint8_t(sum % 251);
}

bool undoCallFilter(uint8_t* buf, size_t len, uint8_t filterId) {
    if (filterId == 0) return true;
    if (filterId > 6) return false;
    bool e8 = filterId != 2 && filterId != 5;
    bool e9 = filterId != 1 && filterId != 4;
    bool bigEndian = filterId >= 4;
    // The packer saw the font as a .COM program loaded at 0x100; its relative call and jump
    // targets were made absolute there. The opcodes are found with memchr, not byte by byte.
    const auto next = [&](uint8_t op, size_t from) {
        const void* hit = from < len ? std::memchr(buf + from, op, len - from) : nullptr;
        return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - buf) : len;
    };
    size_t nextE8 = e8 ? next(0xE8, 0) : len, nextE9 = e9 ? next(0xE9, 0) : len;
    for (size_t p = std::min(nextE8, nextE9); p + 3 < len; p = std::min(nextE8, nextE9)) {
        size_t q = p + 1;
        uint16_t v = bigEndian ? uint16_t(buf[q] << 8 | buf[q + 1]) : le16(buf + q);
        uint16_t r = uint16_t(v - q - 0x100);
        buf[q] = uint8_t(r);
        buf[q + 1] = uint8_t(r >> 8);
        // The scan goes on after the target; an opcode found inside it is looked for again.
        if (e8 && nextE8 < q + 2) nextE8 = next(0xE8, q + 2);
        if (e9 && nextE9 < q + 2) nextE9 = next(0xE9, q + 2);
    }
    return true;
}

int unpackCpx(const uint8_t* data, size_t size, std::vector<uint8_t>& plain, std::string& reason) {
    plain.clear();
    reason.clear();
    if (size < 2 || data[0] != 0x81 || data[1] != 0xFC) {
        reason = "not a compressed font file (no 0x81 0xFC at the start)";
        return cpxNotCompressed;
    }
    size_t at = findCpxHeader(data, size);
    if (at == SIZE_MAX) {
        reason = "not a compressed font file (no packer header)";
        return cpxNotCompressed;
    }
    if (size - at < cpxHeaderSize) return damaged(reason, "file ends inside the header");
    const uint8_t* hdr = data + at;
    if (hdr[21] != cpxHeaderChecksum(hdr)) return damaged(reason, "header checksum mismatch");
    if (hdr[5] != 1) return damaged(reason, "not packed as a DOS .COM program (format)");
    if (hdr[6] != 4) return damaged(reason, "unknown packing method");
    uint8_t filterId = hdr[20];
    if (filterId > 6) return damaged(reason, "unknown filter");
    uint32_t plainAdler = le32(hdr + 8);
    uint32_t packedAdler = le32(hdr + 12);
    size_t uLen = le16(hdr + 16);
    size_t cLen = le16(hdr + 18);
    const uint8_t* packed = hdr + cpxHeaderSize;
    if (cLen > size - at - cpxHeaderSize)
        return damaged(reason, "packed stream longer than the file");
    if (cLen < cpxMinStream) return damaged(reason, "packed stream too short to hold a stream");
    if (!uclReady()) return damaged(reason, "the unpacking library cannot start");
    if (ucl_adler32(1, packed, ucl_uint(cLen)) != packedAdler)
        return damaged(reason, "packed stream checksum mismatch");

    // The decoder fetches its bits two bytes at a time and checks its input's end only between
    // fetches, so a damaged stream makes it read a little past the end: into guard bytes here,
    // never into whatever follows the input.
    std::vector<uint8_t> stream(cLen + cpxStreamGuard, 0);
    std::memcpy(stream.data(), packed, cLen);
    std::vector<uint8_t> out(uLen ? uLen : 1);
    ucl_uint outLen = ucl_uint(uLen);
    int rc =
        ucl_nrv2b_decompress_safe_le16(stream.data(), ucl_uint(cLen), out.data(), &outLen, nullptr);
    if (rc != UCL_E_OK || outLen != uLen)
        return damaged(reason, "packed stream does not unpack to its stated length");
    out.resize(uLen);
    if (ucl_adler32(1, out.data(), ucl_uint(uLen)) != plainAdler)
        return damaged(reason, "unpacked data checksum mismatch");
    undoCallFilter(out.data(), out.size(), filterId);
    if (uLen < 8 || out[0] != 0xFF ||
        (std::memcmp(out.data() + 1, "FONT   ", 7) != 0 &&
         std::memcmp(out.data() + 1, "FONT.NT", 7) != 0))
        return damaged(reason, "unpacked data is not a font file");
    plain = std::move(out);
    return cpxOk;
}
