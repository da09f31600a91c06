#include "formats/bitmap_strikes.h"

#include "formats/freetype_face.h"
#include "model/font_format.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// The face of a bitmap font, with its strikes.
bool openStrikes(FreeTypeFace& face, ByteView data, FontError& error) {
    const FreeTypeKind kind = freeTypeKindOf(data);
    if (kind != FreeTypeKind::pcf && kind != FreeTypeKind::strikes) {
        error = {"byte 0", "neither a PCF font nor an OpenType bitmap font", ""};
        return false;
    }
    if (!face.open(data, kind, 0, error)) return false;
    if (face->num_fixed_sizes <= 0) {
        error = {"FreeType", "no bitmap strike in the font", ""};
        return false;
    }
    return true;
}

std::string codeName(FT_ULong code) {
    char name[24];
    std::snprintf(name, sizeof name, "code 0x%lX", code);
    return name;
}

struct Loaded {
    FT_ULong code = 0;
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<bool> pixels;
};

bool load(FT_Face face, FT_UInt index, FT_ULong code, Loaded& out, FontError& error) {
    if (const FT_Error e = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) {
        error = freeTypeError(e, "loading the glyph", codeName(code));
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP ||
        (b.pixel_mode != FT_PIXEL_MODE_MONO && b.pixel_mode != FT_PIXEL_MODE_GRAY)) {
        error = {codeName(code), "not a bitmap of one or more bits a pixel", ""};
        return false;
    }
    out.code = code;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = int(b.width);
    out.rows = int(b.rows);
    out.advance = int((slot->advance.x + 32) >> 6);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.rows), false);
    const bool mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
    for (int y = 0; y < out.rows; y++) {
        const unsigned char* row = b.buffer + std::ptrdiff_t(y) * b.pitch;
        for (int x = 0; x < out.width; x++)
            out.pixels[std::size_t(y * out.width + x)] =
                mono ? (row[x / 8] >> (7 - x % 8) & 1) : row[x] * 2 >= b.num_grays;
    }
    return true;
}

bool selectStrike(FT_Face face, std::size_t k, Strike& strike, FontError& error) {
    if (const FT_Error e = FT_Select_Size(face, FT_Int(k))) {
        error = freeTypeError(e, "choosing strike " + std::to_string(k));
        return false;
    }
    strike.height = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    strike.width = 0;
    return true;
}

// The codes of the font's character map, the Unicode one where there is one, with their glyphs.
std::vector<std::pair<FT_ULong, FT_UInt>> codesOf(FT_Face face, bool& unicode) {
    unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    if (!unicode && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    std::vector<std::pair<FT_ULong, FT_UInt>> codes;
    if (!face->charmap) return codes;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index;
         code = FT_Get_Next_Char(face, code, &index))
        codes.push_back({code, index});
    return codes;
}

} // namespace

bool isBitmapStrikes(ByteView data) {
    const FreeTypeKind kind = freeTypeKindOf(data);
    return kind == FreeTypeKind::pcf || kind == FreeTypeKind::strikes;
}

bool strikesOf(ByteView data, std::vector<Strike>& strikes, FontError& error) {
    strikes.clear();
    FreeTypeFace face;
    if (!openStrikes(face, data, error)) return false;
    for (std::size_t k = 0; k < std::size_t(face->num_fixed_sizes); k++) {
        Strike s;
        if (!selectStrike(face.get(), k, s, error)) return false;
        bool unicode;
        for (const auto& [code, index] : codesOf(face.get(), unicode)) {
            if (FT_Load_Glyph(face.get(), index, FT_LOAD_DEFAULT)) continue;
            s.width = std::max(s.width, int((face->glyph->advance.x + 32) >> 6));
        }
        strikes.push_back(s);
    }
    return true;
}

bool readStrike(ByteView data, std::size_t k, Cells cells, BitmapFont& font, FontError& error) {
    font = BitmapFont{};
    FreeTypeFace face;
    if (!openStrikes(face, data, error)) return false;
    if (k >= std::size_t(face->num_fixed_sizes)) {
        error = {"strike " + std::to_string(k), "no such strike",
                 "the font has " + std::to_string(face->num_fixed_sizes)};
        return false;
    }
    Strike strike;
    if (!selectStrike(face.get(), k, strike, error)) return false;
    const int ascent = int(face->size->metrics.ascender >> 6);
    bool unicode;
    const auto codes = codesOf(face.get(), unicode);
    if (codes.empty()) {
        error = {"FreeType", "no character map with any glyph in the font", ""};
        return false;
    }

    // Each glyph once, with every code that reaches it, in the order of their first codes.
    std::vector<Loaded> glyphs;
    std::map<FT_UInt, std::size_t> placeOf;
    std::vector<std::vector<char32_t>> codeLists;
    bool beyondByte = false;
    for (const auto& [code, index] : codes) {
        beyondByte |= code > 0xFF;
        const auto [at, added] = placeOf.insert({index, glyphs.size()});
        if (added) {
            glyphs.emplace_back();
            codeLists.emplace_back();
            if (!load(face.get(), index, code, glyphs.back(), error)) return false;
            strike.width = std::max(strike.width, glyphs.back().advance);
        }
        codeLists[at->second].push_back(char32_t(code));
    }

    const bool fittable = cells == Cells::fittable;
    const char* wrong = nullptr;
    if (fittable ? strike.width < fitLeastWidth || strike.width > glyphWidth
                 : strike.width != glyphWidth)
        wrong = fittable ? "not 5 to 8 wide" : "not 8 wide";
    else if (fittable ? strike.height < fitLeastRows || strike.height > fitMostRows
                      : !usableHeight(strike.height))
        wrong = fittable ? "not 1 to 32 high" : "not 8, 14 or 16 high";
    if (wrong) {
        error = {"strike " + std::to_string(k),
                 "glyphs " + std::to_string(strike.width) + " x " + std::to_string(strike.height),
                 wrong};
        return false;
    }

    font.height = strike.height;
    font.glyphs.assign(glyphs.size() * std::size_t(font.height), 0);
    for (std::size_t g = 0; g < glyphs.size(); g++) {
        const Loaded& l = glyphs[g];
        uint8_t* cell = font.glyphs.data() + g * std::size_t(font.height);
        for (int y = 0; y < l.rows; y++)
            for (int x = 0; x < l.width; x++) {
                const int row = ascent - l.top + y, col = l.left + x;
                if (l.pixels[std::size_t(y * l.width + x)] && row >= 0 && row < font.height &&
                    col >= 0 && col < strike.width)
                    cell[row] |= uint8_t(0x80 >> col);
            }
    }
    font.codes = unicode || beyondByte ? GlyphCodes::unicode : GlyphCodes::bytes;
    font.code = std::move(codeLists);
    return true;
}
