#include "edit/glyph.h"

#include "edit/history.h"
#include "model/document.h"
#include "model/editor_state.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int glyphs = 256;
constexpr char setPixelMark = '#';
constexpr char clearPixelMark = '.';

uint8_t* currentBitmap() { return bitmapOf(editorState.curCp, editorState.curHeight); }

uint8_t reversedBits(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1 << i)) r |= static_cast<uint8_t>(0x80 >> i);
    return r;
}

// The current glyph changed by `change` as one undo step; a held mouse button's stroke ends
// first, as for a key's pixel edit.
template <typename Change> bool changeCurrentGlyph(Change change) {
    uint8_t* bitmap = currentBitmap();
    if (!bitmap) return false;
    const EditorState& st = editorState;
    endStroke();
    glyphWillChange(st.curCp, st.curHeight, st.curChar);
    change(bitmap + st.curChar * st.curHeight, static_cast<int>(st.curHeight));
    glyphChanged(st.curCp, st.curHeight, st.curChar);
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

} // namespace

int sourceRow(int row, int toRows, int fromRows) {
    // Row r's middle lies at (2r + 1) / 2toRows of the height; the source row holding that
    // point, taken from just above it so that a middle on a boundary goes to the upper row.
    return ((2 * row + 1) * fromRows - 1) / (2 * toRows);
}

void mapRows(const uint8_t* from, int fromRows, uint8_t* to, int toRows) {
    for (int r = 0; r < toRows; r++)
        to[r] = from[sourceRow(r, toRows, fromRows)];
}

GlyphCopy currentGlyph() {
    GlyphCopy g{};
    const uint8_t* bitmap = currentBitmap();
    if (!bitmap) return g;
    g.rows = static_cast<uint8_t>(editorState.curHeight);
    std::memcpy(g.bits, bitmap + editorState.curChar * g.rows, g.rows);
    return g;
}

bool pasteGlyph(const GlyphCopy& glyph) {
    if (glyph.rows == 0 || glyph.rows > maxGlyphRows) return false;
    return changeCurrentGlyph(
        [&](uint8_t* rows, int count) { mapRows(glyph.bits, glyph.rows, rows, count); });
}

void transformRows(uint8_t* rows, int count, GlyphTransform t) {
    switch (t) {
    case shiftUp:
        std::memmove(rows, rows + 1, static_cast<std::size_t>(count - 1));
        rows[count - 1] = 0;
        return;
    case shiftDown:
        std::memmove(rows + 1, rows, static_cast<std::size_t>(count - 1));
        rows[0] = 0;
        return;
    case flipTopBottom:
        std::reverse(rows, rows + count);
        return;
    default:
        break;
    }
    for (int r = 0; r < count; r++) {
        uint8_t& b = rows[r];
        switch (t) {
        case shiftLeft:
            b = static_cast<uint8_t>(b << 1);
            break;
        case shiftRight:
            b = static_cast<uint8_t>(b >> 1);
            break;
        case flipLeftRight:
            b = reversedBits(b);
            break;
        case invertGlyph:
            b = static_cast<uint8_t>(~b);
            break;
        case clearGlyph:
            b = 0;
            break;
        default:
            break;
        }
    }
}

bool transformGlyph(GlyphTransform t) {
    return changeCurrentGlyph([t](uint8_t* rows, int count) { transformRows(rows, count, t); });
}

FontCopy currentFont() {
    FontCopy f{};
    const uint8_t* bitmap = currentBitmap();
    if (!bitmap) return f;
    f.rows = static_cast<uint8_t>(editorState.curHeight);
    f.bits.assign(bitmap, bitmap + glyphs * f.rows);
    return f;
}

bool pasteFont(const FontCopy& font) {
    uint8_t* bitmap = currentBitmap();
    if (!bitmap || font.rows == 0 || font.rows > maxGlyphRows ||
        font.bits.size() != std::size_t{glyphs} * font.rows)
        return false;
    const int h = editorState.curHeight;
    endStroke();
    std::vector<uint8_t> before(bitmap, bitmap + glyphs * h);
    for (int n = 0; n < glyphs; n++)
        mapRows(font.bits.data() + n * font.rows, font.rows, bitmap + n * h, h);
    noteFontGlyphsChanged(editorState.curCp, h, std::move(before));
    return true;
}

std::string glyphText(const GlyphCopy& glyph) {
    std::string text;
    for (int r = 0; r < glyph.rows; r++) {
        for (int c = 0; c < 8; c++)
            text += glyph.bits[r] & (0x80 >> c) ? setPixelMark : clearPixelMark;
        text += '\n';
    }
    return text;
}

bool glyphFromText(std::string_view text, GlyphCopy& glyph) {
    // A line at a time, nothing kept but the rows: the desktop's text may be megabytes.
    GlyphCopy g{};
    bool after = false; // a blank line followed the rows: only blank lines may come now
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty()) {
            after = g.rows > 0;
            continue;
        }
        if (after || g.rows == maxGlyphRows || line.size() != 8) return false;
        for (int c = 0; c < 8; c++) {
            if (line[c] == setPixelMark)
                g.bits[g.rows] |= static_cast<uint8_t>(0x80 >> c);
            else if (line[c] != clearPixelMark)
                return false;
        }
        g.rows++;
    }
    if (g.rows == 0) return false;
    glyph = g;
    return true;
}
