#include "formats/scalable_font.h"

#include "formats/box_drawing.h"
#include "formats/freetype_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace {

constexpr int cellWidth = 8;

std::string characterName(char32_t ch) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(ch));
    return name;
}

// A glyph as FreeType rendered it: its pixels, where they stand from the origin on the
// baseline, and its advance.
struct Rendered {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<bool> pixels; // rows x width
};

bool render(FT_Face face, FT_UInt index, char32_t ch, Rendered& out, FontError& error) {
    if (const FT_Error e = FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO)) {
        error = freeTypeError(e, "loading the glyph", characterName(ch));
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
        if (const FT_Error e = FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) {
            error = freeTypeError(e, "rendering the glyph", characterName(ch));
            return false;
        }
    const FT_Bitmap& b = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = int(b.width);
    out.rows = int(b.rows);
    out.advance = int((slot->advance.x + 32) >> 6);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.rows), false);
    const bool mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && b.pixel_mode != FT_PIXEL_MODE_GRAY) {
        error = {characterName(ch), "a glyph in colour, not one the console can show", ""};
        return false;
    }
    for (int y = 0; y < out.rows; y++) {
        const unsigned char* row = b.buffer + std::ptrdiff_t(y) * b.pitch;
        for (int x = 0; x < out.width; x++)
            out.pixels[std::size_t(y * out.width + x)] =
                mono ? (row[x / 8] >> (7 - x % 8) & 1) : row[x] * 2 >= b.num_grays;
    }
    return true;
}

// Whether the printable ASCII characters the font has all advance no more than the cell.
bool advanceFits(FT_Face face) {
    for (char32_t ch = 0x20; ch < 0x7F; ch++) {
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        if (!index || FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO)) continue;
        if ((face->glyph->advance.x + 32) >> 6 > cellWidth) return false;
    }
    return true;
}

int chosenSize(FT_Face face, int height) {
    const long em = face->units_per_EM, tall = long(face->ascender) - long(face->descender);
    if (em <= 0 || tall <= 0) return 0;
    for (int size = std::min<long>(4 * height, 255); size > 0; size--) {
        if (tall * size > long(height) * em) continue;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size))) continue;
        if (advanceFits(face)) return size;
    }
    return 0;
}

} // namespace

bool isScalableFont(ByteView data) { return freeTypeKindOf(data) == FreeTypeKind::outlines; }

bool renderScalableFont(ByteView data, const ScalableRendering& how, RenderedFont& out,
                        FontError& error) {
    out = RenderedFont{};
    const int height = how.height;
    if (!usableHeight(height)) {
        error = {"height", std::to_string(height) + " rows", "8, 14 or 16 are drawn"};
        return false;
    }
    FreeTypeFace face;
    if (!face.open(data, FreeTypeKind::outlines, 0, error)) return false;
    out.faces = face->num_faces;
    if (!FT_IS_SCALABLE(face.get())) {
        error = {"FreeType", "no glyph outlines in the font", ""};
        return false;
    }
    if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE)) {
        error = {"FreeType", "no Unicode character map in the font", ""};
        return false;
    }
    out.pixelSize = how.pixelSize ? how.pixelSize : chosenSize(face.get(), height);
    if (out.pixelSize <= 0) {
        error = {"size", "no pixel size fits the cell",
                 "8 x " + std::to_string(height) + "; --size names one"};
        return false;
    }
    if (const FT_Error e = FT_Set_Pixel_Sizes(face.get(), 0, FT_UInt(out.pixelSize))) {
        error = freeTypeError(e, "setting the size " + std::to_string(out.pixelSize));
        return false;
    }

    // Every character once, in the order asked; those the font lacks are left out, but for
    // the box-drawing ones, which the rule draws.
    std::vector<char32_t> chars;
    std::map<char32_t, Rendered> glyphs;
    std::set<char32_t> seen;
    for (char32_t ch : how.characters) {
        if (!seen.insert(ch).second) continue;
        const FT_UInt index = FT_Get_Char_Index(face.get(), ch);
        if (index) {
            if (!render(face.get(), index, ch, glyphs[ch], error)) return false;
        } else if (!isBoxCharacter(ch)) {
            continue;
        }
        chars.push_back(ch);
    }

    // The baseline at its row, unless the glyphs' pixels need it moved to stay in the cell;
    // where they cannot all stay, the printable ASCII characters' first (a descender of g
    // matters more than the top of an accent on a capital).
    const auto range = [&](bool asciiOnly) {
        int above = 0, below = 0;
        for (const auto& [ch, g] : glyphs) {
            if (isBoxCharacter(ch) || g.rows == 0 || (asciiOnly && (ch < 0x20 || ch > 0x7E)))
                continue;
            above = std::max(above, g.top);
            below = std::max(below, g.rows - g.top);
        }
        return std::pair{above - 1, height - 1 - below};
    };
    auto [lowest, highest] = range(false);
    if (lowest > highest) std::tie(lowest, highest) = range(true);
    out.baseline = lowest <= highest ? std::clamp(how.baseline, lowest, highest)
                                     : std::clamp(how.baseline, highest, lowest);

    out.font.height = height;
    out.font.codes = GlyphCodes::unicode;
    out.font.glyphs.assign(chars.size() * std::size_t(height), 0);
    std::map<char32_t, std::size_t> placeOf;
    for (std::size_t k = 0; k < chars.size(); k++) {
        placeOf[chars[k]] = k;
        out.font.code.push_back({chars[k]});
        const auto found = glyphs.find(chars[k]);
        if (found == glyphs.end()) continue;
        const Rendered& g = found->second;
        uint8_t* cell = out.font.glyphs.data() + k * std::size_t(height);
        int x0 = std::max(0, (cellWidth - g.advance) / 2) + g.left;
        // A glyph that reaches past its advance (DejaVu Sans Mono's R) is moved in whole.
        if (g.width <= cellWidth) x0 = std::clamp(x0, 0, cellWidth - g.width);
        const int y0 = out.baseline + 1 - g.top;
        bool lost = false;
        for (int y = 0; y < g.rows; y++)
            for (int x = 0; x < g.width; x++) {
                if (!g.pixels[std::size_t(y * g.width + x)]) continue;
                const int row = y0 + y, col = x0 + x;
                if (row < 0 || row >= height || col < 0 || col >= cellWidth) {
                    lost = true;
                    continue;
                }
                cell[row] |= uint8_t(0x80 >> col);
            }
        out.clipped += lost && !isBoxCharacter(chars[k]);
    }

    // The lines where the font draws them, each character the font's own where its edges are
    // those of the rule, which then joins its neighbours.
    const auto placed = [&](char32_t ch) -> const uint8_t* {
        const auto at = placeOf.find(ch);
        if (at == placeOf.end() || !glyphs.count(ch)) return nullptr;
        return out.font.glyphs.data() + at->second * std::size_t(height);
    };
    const BoxLines lines = measuredBoxLines(height, placed);
    std::vector<uint8_t> rule(std::size_t(height), 0);
    for (std::size_t k = 0; k < chars.size(); k++) {
        if (!isBoxCharacter(chars[k])) continue;
        drawBoxCharacter(chars[k], lines, rule.data());
        uint8_t* cell = out.font.glyphs.data() + k * std::size_t(height);
        if (glyphs.count(chars[k]) && sameEdges(cell, rule.data(), height)) continue;
        std::copy(rule.begin(), rule.end(), cell);
        out.byRule++;
    }
    return true;
}
