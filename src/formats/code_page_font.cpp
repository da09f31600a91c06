#include "formats/code_page_font.h"

#include "formats/codepage_map.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr uint16_t fallbackCodePage = 437;
// The DOS code pages that the C library has tables for, the two commonest first.
constexpr uint16_t dosCodePages[] = {437, 850, 737, 775, 852, 855, 857, 858,
                                     860, 861, 862, 863, 864, 865, 866, 869};

using GlyphIndex = std::unordered_map<char32_t, std::size_t>;

// Every character that a byte of these code pages stands for.
template <class CodePages> std::vector<char32_t> charactersOf(const CodePages& codepages) {
    std::vector<char32_t> all;
    for (uint16_t cp : codepages)
        for (int b = 0; b < 256; b++)
            for (char32_t c : byteCharacters(cp, uint8_t(b)))
                all.push_back(c);
    return all;
}

// Up to this many glyphs, a font is indexed whole: fewer than the characters of a code page
// that would be looked for.
constexpr std::size_t indexedWhole = 1024;

// The first glyph that shows each character, for the characters of these code pages at least:
// a font of all Unicode has far more than any code page asks for, and only those are kept.
template <class CodePages>
GlyphIndex glyphsByCharacter(const BitmapFont& font, const CodePages& codepages) {
    GlyphIndex index;
    const std::size_t count = std::min(font.code.size(), font.numGlyphs());
    if (count <= indexedWhole) {
        for (std::size_t g = 0; g < count; g++)
            for (char32_t c : font.code[g])
                index.emplace(c, g); // the first glyph with a character keeps it
        return index;
    }
    constexpr std::size_t noGlyph = ~std::size_t(0);
    for (char32_t c : charactersOf(codepages))
        index.emplace(c, noGlyph);
    for (std::size_t g = 0; g < count; g++)
        for (char32_t c : font.code[g]) {
            auto it = index.find(c);
            if (it != index.end() && it->second == noGlyph) it->second = g;
        }
    std::erase_if(index, [](const auto& entry) { return entry.second == noGlyph; });
    return index;
}

// Whether a byte is one of the code page's characters, so that a blank glyph for it counts.
bool counts(const std::vector<char32_t>& chars) {
    // A single entry marks a byte with nothing to draw: U+0000, or 0xF000 + byte where there is no
    // character. A control code listed with its picture has two entries and counts.
    const bool none =
        chars.size() == 1 &&
        (chars[0] == 0 || (chars[0] >= directGlyphBase && chars[0] < directGlyphBase + 256));
    return !none;
}

} // namespace

std::vector<char32_t> byteCharacters(uint16_t codepage, uint8_t byte) {
    std::vector<char32_t> chars;
    const char32_t picture = controlPicture(codepage, byte);
    const char32_t own = codePageCharacter(codepage, byte);
    if (picture != noCharacter) chars.push_back(picture);
    if (own != noCharacter) chars.push_back(own);
    // The list is thus never empty, which missingCharacter needs for front(). Byte 0x80 of a code
    // page without a table gives 0xF080.
    if (chars.empty()) chars.push_back(directGlyphBase + byte);
    return chars;
}

BitmapFont withCodePageTable(const BitmapFont& font, uint16_t codepage) {
    BitmapFont out = font;
    out.codes = GlyphCodes::unicode;
    out.code.assign(font.numGlyphs(), {});
    for (std::size_t b = 0; b < font.numGlyphs() && b < 256; b++) {
        const char32_t own = codePageCharacter(codepage, uint8_t(b));
        const char32_t picture = controlPicture(codepage, uint8_t(b));
        if (own != noCharacter) out.code[b].push_back(own);
        if (picture != noCharacter) out.code[b].push_back(picture);
        if (out.code[b].empty()) out.code[b].push_back(directGlyphBase + char32_t(b));
    }
    return out;
}

namespace {

// Which glyph of the font each byte takes, and what each byte got.
std::vector<long> places(const BitmapFont& font, uint16_t codepage,
                         std::array<ByteFill, glyphCount>& fill) {
    std::vector<long> from(glyphCount, -1);
    fill.fill(ByteFill::missing);
    switch (font.codes) {
    case GlyphCodes::order:
        for (std::size_t b = 0; b < glyphCount && b < font.numGlyphs(); b++)
            from[b] = long(b);
        break;
    case GlyphCodes::bytes:
        for (std::size_t g = 0; g < font.numGlyphs() && g < font.code.size(); g++)
            for (char32_t c : font.code[g])
                if (c < glyphCount && from[c] < 0) from[c] = long(g);
        break;
    case GlyphCodes::unicode: {
        const auto index = glyphsByCharacter(font, std::array{codepage});
        const bool known = codePageKnown(codepage);
        for (int b = 0; b < glyphCount; b++) {
            const std::vector<char32_t> chars = byteCharacters(codepage, uint8_t(b));
            for (char32_t c : chars) {
                auto it = index.find(c);
                if (it == index.end()) continue;
                from[std::size_t(b)] = long(it->second);
                break;
            }
            // Without a table, a byte beyond ASCII is a character still, though none knows it.
            const bool nothing = !counts(chars) && (known || b == 0);
            if (from[std::size_t(b)] < 0 && nothing) fill[std::size_t(b)] = ByteFill::nothing;
        }
        break;
    }
    }
    for (std::size_t b = 0; b < glyphCount; b++)
        if (from[b] >= 0) fill[b] = ByteFill::given;
    return from;
}

} // namespace

int PlacedFont::missing() const {
    return int(std::count(fill.begin(), fill.end(), ByteFill::missing));
}

std::vector<long> codePagePlaces(const BitmapFont& font, uint16_t codepage, int& missing) {
    std::array<ByteFill, glyphCount> fill;
    std::vector<long> from = places(font, codepage, fill);
    missing = int(std::count(fill.begin(), fill.end(), ByteFill::missing));
    return from;
}

PlacedFont placeFont(const BitmapFont& font, uint16_t codepage) {
    PlacedFont placed;
    const std::vector<long> from = places(font, codepage, placed.fill);
    BitmapFont& out = placed.font;
    out.height = font.height;
    out.width = font.width;
    const std::size_t h = font.glyphBytes();
    out.glyphs.assign(std::size_t(glyphCount) * h, 0);
    for (std::size_t b = 0; b < from.size(); b++)
        if (from[b] >= 0)
            std::copy_n(font.glyphs.begin() + from[b] * long(h), h,
                        out.glyphs.begin() + long(b * h));
    return placed;
}

BitmapFont placeOnCodePage(const BitmapFont& font, uint16_t codepage, int& missing) {
    PlacedFont placed = placeFont(font, codepage);
    missing = placed.missing();
    return std::move(placed.font);
}

int fillBlanks(PlacedFont& into, const PlacedFont& from) {
    const std::size_t h = into.font.glyphBytes();
    int filled = 0;
    for (std::size_t b = 0; b < glyphCount; b++) {
        if (into.fill[b] == ByteFill::given || from.fill[b] != ByteFill::given) continue;
        std::copy_n(from.font.glyphs.begin() + long(b * h), h,
                    into.font.glyphs.begin() + long(b * h));
        into.fill[b] = ByteFill::given;
        filled++;
    }
    return filled;
}

char32_t missingCharacter(uint16_t codepage, uint8_t byte) {
    return byteCharacters(codepage, byte).front();
}

namespace {

// The first DOS code page with a table whose every byte that counts passes `fits`; 0 for none.
template <class Fits> uint16_t firstCodePageWhere(Fits fits) {
    for (uint16_t cp : dosCodePages) {
        // Without a table the bytes beyond ASCII would not count, and a font with ASCII alone
        // would pass.
        if (!codePageKnown(cp)) continue;
        bool all = true;
        for (int b = 0; b < 256 && all; b++) {
            const std::vector<char32_t> chars = byteCharacters(cp, uint8_t(b));
            all = !counts(chars) || fits(std::size_t(b), chars);
        }
        if (all) return cp;
    }
    return 0;
}

} // namespace

uint16_t fullyCoveredCodePage(const BitmapFont& font) {
    if (font.codes != GlyphCodes::unicode) return 0;
    const auto index = glyphsByCharacter(font, dosCodePages);
    return firstCodePageWhere([&](std::size_t, const std::vector<char32_t>& chars) {
        return std::any_of(chars.begin(), chars.end(), [&](char32_t c) { return index.count(c); });
    });
}

uint16_t codePageInOrder(const BitmapFont& font) {
    if (font.codes != GlyphCodes::unicode || font.numGlyphs() < glyphCount) return 0;
    const auto index = glyphsByCharacter(font, dosCodePages);
    // The byte's first character the font has must be drawn by the glyph of that number.
    return firstCodePageWhere([&](std::size_t b, const std::vector<char32_t>& chars) {
        for (char32_t c : chars) {
            auto it = index.find(c);
            if (it != index.end()) return it->second == b;
        }
        return false;
    });
}

uint16_t defaultCodePage(const BitmapFont& font) {
    const uint16_t cp = fullyCoveredCodePage(font);
    return cp ? cp : fallbackCodePage;
}
