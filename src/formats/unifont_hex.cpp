#include "formats/unifont_hex.h"

#include "formats/code_page_font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr int hexRows = 16;
constexpr std::size_t narrowDigits = 2 * hexRows, wideDigits = 4 * hexRows;
constexpr std::size_t leastCodeDigits = 4, mostCodeDigits = 6;
constexpr char32_t lastCharacter = 0x10FFFF;
// The longest line there is: six digits, the colon, a wide glyph, a carriage return.
constexpr std::size_t longestLine = mostCodeDigits + 1 + wideDigits + 1;

int hexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Line {
    std::size_t number = 0;
    const uint8_t* begin = nullptr;
    std::size_t size = 0;
};

bool fail(FontError& error, const Line& line, std::string what, std::string detail = {}) {
    error = {"line " + std::to_string(line.number), std::move(what), std::move(detail)};
    return false;
}

// The character and digits of a glyph line; false with the reason otherwise.
bool parse(const Line& line, char32_t& ch, const uint8_t*& digits, std::size_t& count,
           FontError& error) {
    std::size_t colon = 0;
    while (colon < line.size && line.begin[colon] != ':')
        colon++;
    if (colon == line.size) return fail(error, line, "not a glyph line", "no colon");
    if (colon < leastCodeDigits || colon > mostCodeDigits)
        return fail(error, line, "bad character",
                    std::to_string(colon) + " hex digits, 4 to 6 wanted");
    ch = 0;
    for (std::size_t k = 0; k < colon; k++) {
        const int v = hexValue(line.begin[k]);
        if (v < 0) return fail(error, line, "bad character", "not hexadecimal");
        ch = ch << 4 | char32_t(v);
    }
    if (ch > lastCharacter) return fail(error, line, "bad character", "beyond U+10FFFF");
    digits = line.begin + colon + 1;
    count = line.size - colon - 1;
    if (count != narrowDigits && count != wideDigits)
        return fail(error, line, "bad glyph",
                    std::to_string(count) + " hex digits, 32 or 64 wanted");
    for (std::size_t k = 0; k < count; k++)
        if (hexValue(digits[k]) < 0) return fail(error, line, "bad glyph", "not hexadecimal");
    return true;
}

// The lines of the text, each without its end; a line longer than any glyph line stops there.
template <class Each> bool eachLine(ByteView data, FontError& error, Each each) {
    Line line;
    for (std::size_t at = 0; at < data.size();) {
        line.number++;
        std::size_t end = at;
        while (end < data.size() && data[end] != '\n' && end - at <= longestLine)
            end++;
        if (end - at > longestLine)
            return fail(error, line, "line too long",
                        "more than a glyph line's " + std::to_string(longestLine) + " bytes");
        line.begin = data.data() + at;
        line.size = end - at;
        if (line.size && line.begin[line.size - 1] == '\r') line.size--;
        if (!each(line)) return false;
        at = end + 1;
    }
    return true;
}

} // namespace

bool isUnifontHex(ByteView data) {
    // The first line decides: a character, a colon and a whole glyph.
    Line first{1, data.data(), 0};
    while (first.size < data.size() && first.size <= longestLine && data[first.size] != '\n')
        first.size++;
    if (first.size && data[first.size - 1] == '\r') first.size--;
    char32_t ch;
    const uint8_t* digits;
    std::size_t count;
    FontError ignored;
    return parse(first, ch, digits, count, ignored);
}

namespace {

// The glyphs 8 and 16 wide each in a font of their own, and which the lines held in turn.
bool readBothWidths(ByteView data, BitmapFont& narrow, BitmapFont& wide, std::vector<bool>& isWide,
                    FontError& error) {
    narrow = BitmapFont{};
    wide = BitmapFont{};
    for (BitmapFont* font : {&narrow, &wide}) {
        font->height = hexRows;
        font->codes = GlyphCodes::unicode;
    }
    wide.width = 2 * glyphWidth;
    return eachLine(data, error, [&](const Line& line) {
        if (line.size == 0) return true;
        char32_t ch;
        const uint8_t* digits;
        std::size_t count;
        if (!parse(line, ch, digits, count, error)) return false;
        BitmapFont& font = count == wideDigits ? wide : narrow;
        for (std::size_t d = 0; d < count; d += 2)
            font.glyphs.push_back(uint8_t(hexValue(digits[d]) << 4 | hexValue(digits[d + 1])));
        font.code.push_back({ch});
        isWide.push_back(count == wideDigits);
        return true;
    });
}

} // namespace

bool readUnifontHexWhole(ByteView data, BitmapFont& font, FontError& error) {
    BitmapFont wide;
    std::vector<bool> isWide;
    if (!readBothWidths(data, font, wide, isWide, error)) return false;
    if (isWide.empty()) {
        Line end{std::size_t(std::count(data.begin(), data.end(), '\n')), nullptr, 0};
        return fail(error, end, "no glyphs");
    }
    if (wide.code.empty()) return true;
    BitmapFont narrow = std::move(font);
    font = BitmapFont{};
    font.height = hexRows;
    font.width = wide.width;
    font.codes = GlyphCodes::unicode;
    font.glyphs.reserve(isWide.size() * font.glyphBytes());
    font.code.reserve(isWide.size());
    std::size_t n = 0, w = 0;
    for (const bool wideOne : isWide) {
        if (wideOne) {
            const auto rows = wide.glyphs.begin() + long(w * wide.glyphBytes());
            font.glyphs.insert(font.glyphs.end(), rows, rows + long(wide.glyphBytes()));
            font.code.push_back(std::move(wide.code[w++]));
        } else {
            // At the left of the wider cell.
            for (int r = 0; r < hexRows; r++) {
                font.glyphs.push_back(narrow.glyphs[n * std::size_t(hexRows) + std::size_t(r)]);
                font.glyphs.push_back(0);
            }
            font.code.push_back(std::move(narrow.code[n++]));
        }
    }
    return true;
}

bool readUnifontHex(ByteView data, BitmapFont& font, std::size_t& wide, FontError& error) {
    BitmapFont wideGlyphs;
    std::vector<bool> isWide;
    if (!readBothWidths(data, font, wideGlyphs, isWide, error)) return false;
    wide = wideGlyphs.code.size();
    if (font.code.empty()) {
        Line end{std::size_t(std::count(data.begin(), data.end(), '\n')), nullptr, 0};
        return fail(error, end, "no glyphs 8 wide",
                    wide ? std::to_string(wide) + (wide == 1 ? " glyph" : " glyphs") + " 16 wide"
                         : std::string());
    }
    return true;
}

Bytes writeUnifontHex(const BitmapFont& font) {
    std::map<char32_t, std::size_t> glyphOf;
    for (std::size_t g = 0; g < font.code.size() && g < font.numGlyphs(); g++)
        for (char32_t c : font.code[g]) {
            const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
            const bool direct = c >= directGlyphBase && c < directGlyphBase + 256;
            if (!control && !direct) glyphOf.emplace(c, g);
        }
    Bytes out;
    if (font.height != hexRows || (font.width != glyphWidth && font.width != 2 * glyphWidth))
        return out;
    char text[16];
    for (const auto& [c, g] : glyphOf) {
        std::snprintf(text, sizeof text, "%04X:", unsigned(c));
        out.insert(out.end(), text, text + std::strlen(text));
        const uint8_t* glyph = font.glyphs.data() + g * font.glyphBytes();
        for (std::size_t k = 0; k < font.glyphBytes(); k++) {
            std::snprintf(text, sizeof text, "%02X", unsigned(glyph[k]));
            out.insert(out.end(), text, text + 2);
        }
        out.push_back('\n');
    }
    return out;
}
