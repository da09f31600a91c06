#include "mode.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <set>

namespace {

// What the console fonts of every code page draw at the control codes, where the table
// itself only knows control characters.
constexpr uint16_t controlGlyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr uint16_t deleteGlyph = 0x2302;

iconv_t openTable(uint16_t codepage) {
    if (codepage == 878) return iconv_open("UTF-32LE", "KOI8-R"); // known by that name only
    for (const char* pattern : {"IBM%u", "CP%u"}) {
        char name[16];
        std::snprintf(name, sizeof name, pattern, unsigned(codepage));
        iconv_t cd = iconv_open("UTF-32LE", name);
        if (cd != iconv_t(-1)) return cd;
    }
    return iconv_t(-1);
}

// The character of one byte, or -1 when the table leaves the byte undefined.
long decode(iconv_t cd, uint8_t byte) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = char(byte);
    unsigned char out[8];
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || sizeof out - outLeft != 4)
        return -1;
    return long(out[0]) | long(out[1]) << 8 | long(out[2]) << 16 | long(out[3]) << 24;
}

} // namespace

bool buildUnicodeMap(uint16_t codepage, std::vector<UniPair>& map) {
    map.clear();
    iconv_t cd = openTable(codepage);
    if (cd == iconv_t(-1)) return false;
    std::set<uint16_t> mapped;
    std::vector<uint16_t> plainControls;
    for (int b = 0; b < 256; b++) {
        long u = decode(cd, uint8_t(b));
        if (u < 0 || u > 0xFFFF) continue; // the kernel's map holds the 16-bit range only
        if (u < 0x20 || u == 0x7F) {
            plainControls.push_back(uint16_t(b));
            continue;
        }
        map.push_back({uint16_t(u), uint16_t(b)});
        mapped.insert(uint16_t(u));
    }
    iconv_close(cd);
    // A code that a real position already shows keeps that position.
    for (uint16_t b : plainControls) {
        uint16_t glyph = b == 0x7F ? deleteGlyph : b < 0x20 ? controlGlyphs[b] : 0;
        if (glyph && !mapped.count(glyph)) {
            map.push_back({glyph, b});
            mapped.insert(glyph);
        }
    }
    return true;
}
