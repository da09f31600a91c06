#include "formats/codepage_map.h"

#include "formats/control_pictures.h"

#include <cstdio>
#include <iconv.h>
#include <map>
#include <unordered_map>

namespace {

bool isControl(char32_t u) { return u < 0x20 || u == deleteCode; }

constexpr int firstAscii = 0x20, lastAscii = 0x7E; // the printable ASCII characters
constexpr char32_t lastCharacter = 0x10FFFF;
constexpr char32_t firstSurrogate = 0xD800, lastSurrogate = 0xDFFF;

bool isCharacter(char32_t c) {
    return c <= lastCharacter && (c < firstSurrogate || c > lastSurrogate);
}

struct Table {
    bool known = false;
    char32_t own[256];
    char32_t picture[256];
    // Made at the first lookup: finding a code page for a font reads tables, never this.
    mutable std::unordered_map<char32_t, uint8_t> byteOf;
    mutable bool byteOfMade = false;
};

// Whether a byte before `end` already shows `c`, as a character of its own or as a picture.
bool shownBefore(const Table& t, char32_t c, int end) {
    for (int b = 0; b < 256; b++)
        if ((t.own[b] == c && !isControl(c)) || (b < end && t.picture[b] == c)) return true;
    return false;
}

// A character's byte: its own place first, then a control code's picture, then the control
// character itself.
void makeByteOf(const Table& t) {
    if (t.byteOfMade) return;
    t.byteOfMade = true;
    for (int b = 0; b < 256; b++)
        if (t.own[b] != noCharacter && !isControl(t.own[b])) t.byteOf.emplace(t.own[b], uint8_t(b));
    for (int b = 0; b < 256; b++)
        if (t.picture[b] != noCharacter) t.byteOf.emplace(t.picture[b], uint8_t(b));
    for (int b = 0; b < 256; b++)
        if (t.own[b] != noCharacter && isControl(t.own[b])) t.byteOf.emplace(t.own[b], uint8_t(b));
}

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

// Every byte's character in as few calls as the table allows: one, unless a byte has no
// character, which is passed over. A table that gives more than one character for a byte is
// asked a byte at a time instead, so that each byte's output stays its own.
void decodeAll(iconv_t cd, char32_t own[256]) {
    char in[256];
    for (int b = 0; b < 256; b++)
        in[b] = char(b);
    unsigned char out[256 * 4];
    std::size_t b = 0;
    while (b < 256) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inp = in + b;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 256 - b, outLeft = sizeof out;
        const bool whole = iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1);
        const std::size_t taken = std::size_t(inp - (in + b));
        if ((sizeof out - outLeft) != taken * 4) {
            for (int k = 0; k < 256; k++)
                own[k] = decodeByte(cd, uint8_t(k));
            return;
        }
        for (std::size_t k = 0; k < taken; k++) {
            const unsigned char* o = out + 4 * k;
            own[b + k] =
                char32_t(o[0]) | char32_t(o[1]) << 8 | char32_t(o[2]) << 16 | char32_t(o[3]) << 24;
        }
        b += taken;
        if (!whole && b < 256) own[b++] = noCharacter;
    }
}

Table buildTable(uint16_t codepage) {
    Table t;
    for (int b = 0; b < 256; b++)
        t.own[b] = t.picture[b] = noCharacter;
    iconv_t cd = openTable(codepage);
    if (cd == iconv_t(-1)) {
        // Every DOS code page is ASCII there, whatever else it holds.
        for (int b = firstAscii; b <= lastAscii; b++)
            t.own[b] = char32_t(b);
        return t;
    }
    t.known = true;
    decodeAll(cd, t.own);
    iconv_close(cd);
    // A character that a real place already shows keeps that place.
    for (int b = 0; b < 256; b++) {
        if (t.own[b] == noCharacter || !isControl(t.own[b])) continue;
        const char32_t glyph = controlCodePicture(uint8_t(b));
        if (glyph && !shownBefore(t, glyph, b)) t.picture[b] = glyph;
    }
    return t;
}

const Table& tableOf(uint16_t codepage) {
    static std::map<uint16_t, Table> tables;
    auto it = tables.find(codepage);
    if (it == tables.end()) it = tables.emplace(codepage, buildTable(codepage)).first;
    return it->second;
}

} // namespace

bool codePageKnown(uint16_t codepage) { return tableOf(codepage).known; }

char32_t codePageCharacter(uint16_t codepage, uint8_t byte) { return tableOf(codepage).own[byte]; }

char32_t controlPicture(uint16_t codepage, uint8_t byte) { return tableOf(codepage).picture[byte]; }

int codePageByte(uint16_t codepage, char32_t ch) {
    const Table& t = tableOf(codepage);
    makeByteOf(t);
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
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        int more;
        char32_t c, least;
        if ((lead & 0xE0) == 0xC0) {
            more = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, c = lead & 0x07, least = 0x10000;
        } else {
            return false; // a continuation byte first, or no lead byte at all
        }
        if (end - p < more) return false;
        for (int k = 0; k < more; k++, p++) {
            if ((*p & 0xC0) != 0x80) return false;
            c = c << 6 | (*p & 0x3F);
        }
        // The shortest form only, and characters only: no surrogate, nothing beyond Unicode.
        if (c < least || !isCharacter(c)) return false;
        out.push_back(c);
    }
    return true;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (!isCharacter(c)) return {};
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
