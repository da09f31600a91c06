#include "screen/text_line.h"

#include "formats/codepage_map.h"
#include "formats/console_font.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "platform/platform.h"
#include "screen/dialog.h"
#include "screen/views.h"

#include <cstring>
#include <vector>

const char* const defaultTextLine =
    "Fox 42 \u250C\u2500\u252C\u2510\u2554\u2550\u2557\u2502\u2551\u2591\u2593\u2588 Hamburg "
    "0123456789";

namespace {

constexpr int cell = 8;
constexpr int boxWidth = 320, boxHeight = 146;
constexpr int inner = boxWidth - 2 * cell; // between the shaded sides
constexpr int trueColumns = inner / 8;     // 38 glyphs at true size
constexpr int doubledColumns = inner / 16; // 19 doubled
constexpr int heights[] = {8, 14, 16};
constexpr int trueTop[] = {10, 20, 36}; // each height's row, from the box's top
constexpr int doubledTop[] = {56, 74, 104};
const char* const title = "Text line: F11 another, Esc hides";

bool shown = false;
std::string line = defaultTextLine;

// Where the box stands: over the views of height 16 while another is current, else over
// those of height 8, so that it never covers the views being drawn in.
struct Place {
    int x, y;
    bool operator==(const Place&) const = default;
};
Place placeNow() {
    if (editorState.curHeight == 16) return {0, 16};
    return {320, 168};
}

// What the box showed when it was drawn last: where, for which character (the grids under it
// are drawn whole for another), and the glyph bytes of its line.
struct Shown {
    Place place;
    int cp, ch;
    std::vector<uint8_t> glyphs;
    bool operator==(const Shown&) const = default;
};
Shown drawnLast;
bool drawnOnce = false;

// The glyph of a character at a height: its rows, or nullptr where the font set has none.
const uint8_t* glyphOf(char32_t ch, int height) {
    int cp = editorState.curCp, code;
    if (consoleFontHeld()) {
        // A console font's glyph by its own table, on whichever page it is.
        const long glyph = glyphOfCharacter(heldConsoleFont, ch);
        if (glyph < 0 || glyph / pageGlyphs >= fontSet.fih->numCodepages) return nullptr;
        cp = static_cast<int>(glyph / pageGlyphs);
        code = static_cast<int>(glyph % pageGlyphs);
    } else {
        code = codePageByte(fontSet.cpeh[cp]->codepage, ch);
        if (code < 0) return nullptr;
    }
    const uint8_t* bitmap = bitmapOf(cp, height);
    return bitmap ? bitmap + code * height : nullptr;
}

std::u32string characters() {
    std::u32string chars;
    if (!decodeUtf8(line, chars)) chars.clear();
    if (chars.size() > static_cast<std::size_t>(trueColumns)) chars.resize(trueColumns);
    return chars;
}

Shown whatIsShown() {
    Shown s{placeNow(), editorState.curCp, editorState.curChar, {}};
    for (const char32_t ch : characters())
        for (const int h : heights)
            if (const uint8_t* g = glyphOf(ch, h))
                s.glyphs.insert(s.glyphs.end(), g, g + h);
            else
                s.glyphs.push_back(0xA5); // told apart from a blank glyph by its place
    return s;
}

// One row of the line at a height, from (x, y), at this scale: a character the code page
// lacks, or a height it lacks, shows the empty pattern.
void drawRow(const std::u32string& chars, int x, int y, int height, int scale, int columns) {
    const int size = 8 * scale, rows = height * scale;
    if (!bitmapOf(editorState.curCp, height) && !consoleFontHeld()) {
        emptyPattern(x, y, x + size * columns - 1, y + rows - 1);
        return;
    }
    setColor(colourLightGrey);
    for (int k = 0; k < columns && k < static_cast<int>(chars.size()); k++) {
        const int cx = x + size * k;
        if (const uint8_t* g = glyphOf(chars[k], height)) {
            setColor(colourLightGrey);
            if (scale == 1)
                drawBitmap(cx, y, g, height, colourBlack);
            else
                drawBitmapScaled(cx, y, g, height, scale, colourBlack);
        } else {
            emptyPattern(cx, y, cx + size - 1, y + rows - 1);
        }
    }
}

// The box's frame: the shaded rows and sides of a message box, the title in the top row.
void drawFrame(const Place& p) {
    setFillMask(solidFill);
    setColor(colourBlack);
    drawRect(rectFilled, p.x, p.y, p.x + boxWidth - 1, p.y + boxHeight - 1);
    std::string top(boxWidth / cell, '\xB1'), bottom = top;
    top.replace(1, std::strlen(title), title);
    setColor(colourBrown);
    moveTo(p.x, p.y);
    drawText(top.c_str());
    moveTo(p.x, p.y + boxHeight - cell);
    drawText(bottom.c_str());
    for (int y = p.y + cell; y < p.y + boxHeight - cell; y += cell) {
        moveTo(p.x, y);
        drawText("\xB1");
        moveTo(p.x + boxWidth - cell, y);
        drawText("\xB1");
    }
}

// Tab at the line's prompt brings in the line shown, to be edited.
std::string tabBringsTheLine(const std::string& typed, int) { return typed.empty() ? line : ""; }

} // namespace

bool textLineShown() { return shown; }

void forgetTextLine() {
    shown = drawnOnce = false;
    line = defaultTextLine;
}
const std::string& textLine() { return line; }

void drawTextLine() {
    if (!shown || !editorState.fileOpen) return;
    const Place p = placeNow();
    if (drawnOnce && !(drawnLast.place == p)) {
        // The views where it stood come back whole; the full redraw draws it at its new place.
        drawnOnce = false;
        redrawScreen();
        return;
    }
    drawFrame(p);
    const std::u32string chars = characters();
    const int x = p.x + cell;
    for (int i = 0; i < 3; i++) {
        drawRow(chars, x, p.y + trueTop[i], heights[i], 1, trueColumns);
        drawRow(chars, x, p.y + doubledTop[i], heights[i], 2, doubledColumns);
    }
    drawnLast = whatIsShown();
    drawnOnce = true;
}

bool textLineStale() {
    if (!shown || !editorState.fileOpen) return false;
    return !drawnOnce || !(whatIsShown() == drawnLast);
}

void cmdTextLine() {
    if (!shown) {
        shown = true;
        drawnOnce = false;
        drawTextLine();
        return;
    }
    char typed[256];
    if (promptLine("Text line (Tab: the one shown)", typed, tabBringsTheLine) == wordWhole)
        line = typed;
    drawnOnce = false;
    redrawScreen();
}

void hideTextLine() {
    if (!shown) return;
    shown = false;
    drawnOnce = false;
    redrawScreen();
}
