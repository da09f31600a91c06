#include "formats/codepage_map.h"

#include "formats/control_pictures.h"

#include <cstdio>
#include <iconv.h>
#include <map>
#include <unordered_map>

namespace {

bool isControl(char32_t u) { return u < 0x20 || u == deleteCode; }

struct Table {
    bool known = false;
    char32_t own[256];
    char32_t picture[256];
    std::unordered_map<char32_t, uint8_t> byteOf;
};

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

char32_t decodeByte(iconv_t cd, uint8_t byte) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = char(byte);
    unsigned char out[8];
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || sizeof out - outLeft != 4)
        return noCharacter;
    return char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 |
           char32_t(out[3]) << 24;
}

Table buildTable(uint16_t codepage) {
    Table t;
    for (int b = 0; b < 256; b++)
        t.own[b] = t.picture[b] = noCharacter;
    iconv_t cd = openTable(codepage);
    if (cd == iconv_t(-1)) return t;
    t.known = true;
    for (int b = 0; b < 256; b++) {
        t.own[b] = decodeByte(cd, uint8_t(b));
        if (t.own[b] != noCharacter && !isControl(t.own[b])) t.byteOf.emplace(t.own[b], uint8_t(b));
    }
    iconv_close(cd);
    // A character that a real place already shows keeps that place.
    for (int b = 0; b < 256; b++) {
        if (t.own[b] == noCharacter || !isControl(t.own[b])) continue;
        const char32_t glyph = controlCodePicture(uint8_t(b));
        if (glyph && t.byteOf.emplace(glyph, uint8_t(b)).second) t.picture[b] = glyph;
    }
    // The control characters themselves come last, behind any picture.
    for (int b = 0; b < 256; b++)
        if (t.own[b] != noCharacter && isControl(t.own[b])) t.byteOf.emplace(t.own[b], uint8_t(b));
    return t;
}

const Table& tableOf(uint16_t codepage) {
    static std::map<uint16_t, Table> tables;
    auto it = tables.find(codepage);
    if (it == tables.end()) it = tables.emplace(codepage, buildTable(codepage)).first;
    return it->second;
}

// Converts all of `in`; false on a malformed or incomplete sequence. The two descriptors are
// opened once: opening one costs far more than a glyph's few characters.
bool convert(bool toUtf8, std::string_view in, std::string& out) {
    static const iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
    static const iconv_t encoder = iconv_open("UTF-8", "UTF-32LE");
    const iconv_t cd = toUtf8 ? encoder : decoder;
    if (cd == iconv_t(-1)) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(in.size() * 4 + 8, '\0');
    char* inp = const_cast<char*>(in.data());
    char* outp = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && inLeft == 0;
    out.resize(out.size() - outLeft);
    return ok;
}

} // namespace

bool codePageKnown(uint16_t codepage) { return tableOf(codepage).known; }

char32_t codePageCharacter(uint16_t codepage, uint8_t byte) { return tableOf(codepage).own[byte]; }

char32_t controlPicture(uint16_t codepage, uint8_t byte) { return tableOf(codepage).picture[byte]; }

int codePageByte(uint16_t codepage, char32_t ch) {
    const Table& t = tableOf(codepage);
    auto it = t.byteOf.find(ch);
    return it == t.byteOf.end() ? -1 : it->second;
}

bool buildUnicodeMap(uint16_t codepage, std::vector<UniPair>& map) {
    map.clear();
    const Table& t = tableOf(codepage);
    if (!t.known) return false;
    // The kernel's map holds the 16-bit range only, and never a control character.
    for (int b = 0; b < 256; b++)
        if (t.own[b] <= 0xFFFF && !isControl(t.own[b]))
            map.push_back({uint16_t(t.own[b]), uint16_t(b)});
    for (int b = 0; b < 256; b++)
        if (t.picture[b] != noCharacter) map.push_back({uint16_t(t.picture[b]), uint16_t(b)});
    return true;
}

bool decodeUtf8(std::string_view text, std::u32string& out) {
    out.clear();
    std::string wide;
    if (!convert(false, text, wide)) return false;
    for (size_t i = 0; i + 4 <= wide.size(); i += 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(wide.data() + i);
        out.push_back(char32_t(p[0]) | char32_t(p[1]) << 8 | char32_t(p[2]) << 16 |
                      char32_t(p[3]) << 24);
    }
    return true;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string wide;
    for (char32_t c : text)
        for (int k = 0; k < 4; k++)
            wide.push_back(char(c >> (8 * k)));
    std::string out;
    if (!convert(true, wide, out)) out.clear();
    return out;
}
