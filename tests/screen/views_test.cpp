// The glyph views of the three heights: pictures, colours, modes and what each redraw touches.
#include "screen_support.h"

#include <algorithm>

#include "screen/layout.h"
#include "screen/views.h"

using namespace screentest;

namespace {

struct Place {
    int height, gx, gy, tx, ty;
};
const Place placesByHeight[] = {
    {8, 16, 32, 176, 32},
    {14, 16, 224, 176, 224},
    {16, 336, 112, 496, 112},
};
const Place& place(int h) {
    for (const Place& p : placesByHeight)
        if (p.height == h) return p;
    throw std::logic_error("height");
}

const char hex[] = "0123456789ABCDEF";

bool bit(int cp, int h, int ch, int col, int row) {
    return bitmapOf(cp, h)[ch * h + row] & (0x80 >> col);
}

struct Rect {
    int x1, y1, x2, y2;
    bool has(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
const Rect wholeScreen{0, 0, screenWidth - 1, screenHeight - 1};

// Where the screen differs, inside the rectangle, from a fresh full redraw of the present state.
::testing::AssertionResult matchesFullRedraw(const std::vector<Rect>& areas = {wholeScreen}) {
    const auto now = snapshot();
    const EditorState saved = editorState;
    fullPicture();
    editorState = saved;
    const auto want = snapshot();
    for (int i = 0; i < screenWidth * screenHeight; i++)
        if (std::any_of(areas.begin(), areas.end(),
                        [&](const Rect& r) { return r.has(i % screenWidth, i / screenWidth); }) &&
            now[i] != want[i])
            return ::testing::AssertionFailure()
                   << "pixel (" << i % screenWidth << ", " << i / screenWidth << ") is "
                   << int(now[i]) << ", a full redraw gives " << int(want[i]);
    return ::testing::AssertionSuccess();
}

// The character table of height h shows exactly the glyphs of code page cp.
::testing::AssertionResult tableShowsBitmap(int cp, int h) {
    const Place& p = place(h);
    for (int n = 0; n < 256; n++) {
        const bool highlighted = n == editorState.curChar && h == editorState.curHeight;
        for (int row = 0; row < h; row++)
            for (int col = 0; col < 8; col++) {
                const int x = p.tx + 8 * (n % 16) + col, y = p.ty + h * (n / 16) + row;
                const int want = bit(cp, h, n, col, row) ? (highlighted ? 2 : 6) : 0;
                if (px(x, y) != want)
                    return ::testing::AssertionFailure()
                           << "height " << h << " character 0x" << std::hex << n << std::dec
                           << " pixel (" << col << ", " << row << ") is " << int(px(x, y))
                           << ", expected " << want;
            }
    }
    return ::testing::AssertionSuccess();
}

// Pixels that differ from the sentinel, each of which must lie in one of the rectangles.
::testing::AssertionResult writesOnlyIn(const std::vector<Rect>& allowed) {
    long changed = 0;
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++) {
            if (px(x, y) == 15) continue;
            changed++;
            bool ok = false;
            for (const Rect& r : allowed)
                ok |= r.has(x, y);
            if (!ok)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") changed";
        }
    // No pixel was written in colour 15, so the count shows every pixel touched.
    if (changed != headless::distinctWrites())
        return ::testing::AssertionFailure() << changed << " pixels changed but "
                                             << headless::distinctWrites() << " were written";
    return ::testing::AssertionSuccess();
}

Rect glyphCell(int h, int n) {
    const Place& p = place(h);
    const int x = p.tx + 8 * (n % 16), y = p.ty + h * (n / 16);
    return {x, y, x + 7, y + h - 1};
}
Rect tableColumnLabel(int h, int i) {
    const Place& p = place(h);
    return {p.tx + 8 * i, p.ty - 8, p.tx + 8 * i + 7, p.ty - 1};
}
Rect tableRowLabel(int h, int r) {
    const Place& p = place(h);
    const int y = p.ty + h * r + (h - 8) / 2;
    return {p.tx - 8, y, p.tx - 1, y + 7};
}
Rect gridCell(int h, int col, int row) {
    const Place& p = place(h);
    return {p.gx + 16 * col, p.gy + 16 * row, p.gx + 16 * col + 15, p.gy + 16 * row + 15};
}
Rect gridColumnLabel(int h, int i) {
    const Place& p = place(h);
    return {p.gx + 4 + 16 * i, p.gy - 8, p.gx + 11 + 16 * i, p.gy - 1};
}
Rect gridRowLabel(int h, int i) {
    const Place& p = place(h);
    return {p.gx - 8, p.gy + 4 + 16 * i, p.gx - 1, p.gy + 11 + 16 * i};
}
Rect gridArea(int h) {
    const Place& p = place(h);
    return {p.gx, p.gy, p.gx + 127, p.gy + 16 * h - 1};
}
Rect tableArea(int h) {
    const Place& p = place(h);
    return {p.tx, p.ty, p.tx + 127, p.ty + 16 * h - 1};
}

::testing::AssertionResult labelIs(const Rect& r, int index, int colour) {
    return textAt(r.x1, r.y1, std::string(1, hex[index]), colour);
}

// The empty pattern: black with colour-4 dots where (y mod 8, x mod 8) is one of four places.
::testing::AssertionResult emptyPattern(const Rect& r) {
    for (int y = r.y1; y <= r.y2; y++)
        for (int x = r.x1; x <= r.x2; x++) {
            const int a = y % 8, b = x % 8;
            const bool dot = (a == 0 && b == 0) || (a == 2 && b == 4) || (a == 4 && b == 0) ||
                             (a == 6 && b == 4);
            if (px(x, y) != (dot ? 4 : 0))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(px(x, y));
        }
    return ::testing::AssertionSuccess();
}

// The character tables with their labels; a character move leaves the grids to the caller.
const std::vector<Rect> tablesAndLabels{
    {168, 24, 303, 159}, {168, 216, 303, 447}, {488, 104, 623, 367}};

class Fixture : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(loadFixture("EGA.CPI")) << message;
    }
};

TEST_F(Fixture, TablesShowEveryGlyphOfARealFont) {
    for (int cp : {0, 5}) {
        editorState.curCp = static_cast<uint16_t>(cp);
        for (int h : {8, 14, 16}) {
            SCOPED_TRACE(h);
            editorState.curHeight = static_cast<uint16_t>(h);
            redrawScreen();
            for (int k : {8, 14, 16})
                EXPECT_TRUE(tableShowsBitmap(cp, k)) << "code page " << cp;
        }
    }
}

// Repainting one glyph over the sentinel: its set bits in the glyph colour, its clear bits
// untouched, and nothing outside its cell but the labels of its row and column.
TEST_F(Fixture, RepaintingAGlyphStaysInItsCell) {
    for (int h : {8, 14, 16}) {
        editorState.curHeight = static_cast<uint16_t>(h);
        for (int n = 0; n < 256; n++) {
            SCOPED_TRACE(::testing::Message() << "height " << h << " character " << n);
            editorState.curChar = static_cast<uint16_t>(n);
            sentinel();
            drawTable(h, 1);
            const Rect cell = glyphCell(h, n);
            for (int row = 0; row < h; row++)
                for (int col = 0; col < 8; col++)
                    ASSERT_EQ(px(cell.x1 + col, cell.y1 + row), bit(0, h, n, col, row) ? 2 : 15)
                        << col << ", " << row;
            ASSERT_TRUE(
                writesOnlyIn({cell, tableColumnLabel(h, n % 16), tableRowLabel(h, n / 16)}));
            ASSERT_TRUE(labelIs(tableColumnLabel(h, n % 16), n % 16, 2));
            ASSERT_TRUE(labelIs(tableRowLabel(h, n / 16), n / 16, 2));
        }
    }
}

TEST_F(Fixture, CharacterMoveRepaintsTwoGlyphsAndAtMostFourLabels) {
    struct Move {
        int from, to;
    };
    // Same row, same column, neither, and the height-14 rows of every band layout.
    const Move moves[] = {{0x42, 0x43}, {0x42, 0x52}, {0x00, 0x10},
                          {0x10, 0x30}, {0x3F, 0xF0}, {0xFF, 0x00}};
    for (int h : {8, 14, 16}) {
        editorState.curHeight = static_cast<uint16_t>(h);
        for (const Move& m : moves) {
            SCOPED_TRACE(::testing::Message()
                         << "height " << h << " from " << m.from << " to " << m.to);
            editorState.curChar = static_cast<uint16_t>(m.from);
            redrawScreen();
            editorState.prevChar = static_cast<uint16_t>(m.from);
            editorState.curChar = static_cast<uint16_t>(m.to);
            drawTable(h, 2);
            EXPECT_TRUE(matchesFullRedraw(tablesAndLabels));

            editorState.curChar = static_cast<uint16_t>(m.to);
            sentinel();
            drawTable(h, 2);
            EXPECT_TRUE(
                writesOnlyIn({glyphCell(h, m.from), glyphCell(h, m.to),
                              tableColumnLabel(h, m.from % 16), tableRowLabel(h, m.from / 16),
                              tableColumnLabel(h, m.to % 16), tableRowLabel(h, m.to / 16)}));
            const Rect prev = glyphCell(h, m.from);
            for (int row = 0; row < h; row++)
                for (int col = 0; col < 8; col++)
                    EXPECT_EQ(px(prev.x1 + col, prev.y1 + row),
                              bit(0, h, m.from, col, row) ? 6 : 15);
        }
    }
}

TEST_F(Fixture, PixelCursorMoveRepaintsTwoCellsAndAtMostFourLabels) {
    struct Move {
        int height, fromCol, fromRow, toCol, toRow;
    };
    const Move moves[] = {
        {8, 2, 2, 3, 2}, {8, 0, 0, 7, 7}, {14, 5, 13, 5, 0}, {16, 2, 2, 2, 3}, {16, 7, 15, 0, 8}};
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message()
                     << "height " << m.height << " (" << m.fromCol << ", " << m.fromRow << ") to ("
                     << m.toCol << ", " << m.toRow << ")");
        editorState.curHeight = static_cast<uint16_t>(m.height);
        editorState.pixCol = static_cast<uint16_t>(m.fromCol);
        editorState.pixRow = static_cast<uint16_t>(m.fromRow);
        redrawScreen();
        ASSERT_EQ(editorState.pixRow, m.fromRow);
        fullPicture();
        editorState.prevCol = editorState.pixCol;
        editorState.prevRow = editorState.pixRow;
        editorState.pixCol = static_cast<uint16_t>(m.toCol);
        editorState.pixRow = static_cast<uint16_t>(m.toRow);
        drawGrid(m.height, 2);
        EXPECT_TRUE(matchesFullRedraw());

        sentinel();
        drawGrid(m.height, 2);
        EXPECT_TRUE(writesOnlyIn(
            {gridCell(m.height, m.fromCol, m.fromRow), gridCell(m.height, m.toCol, m.toRow),
             gridColumnLabel(m.height, m.fromCol), gridRowLabel(m.height, m.fromRow),
             gridColumnLabel(m.height, m.toCol), gridRowLabel(m.height, m.toRow)}));
        EXPECT_LE(headless::distinctWrites(), 2 * 256 + 4 * 64);
    }
}

TEST_F(Fixture, EditRepaintsOneCellAndOneTablePixel) {
    for (int h : {8, 14, 16}) {
        SCOPED_TRACE(h);
        editorState.curHeight = static_cast<uint16_t>(h);
        editorState.curChar = 0x41;
        editorState.pixCol = 3;
        editorState.pixRow = 5;
        redrawScreen();
        for (int flip = 0; flip < 2; flip++) { // sets or clears, whichever it was
            bitmapOf(0, h)[0x41 * h + 5] ^= 0x80 >> 3;
            drawGrid(h, 1);
            drawTable(h, 3);
            EXPECT_TRUE(matchesFullRedraw());
        }
        bitmapOf(0, h)[0x41 * h + 5] ^= 0x80 >> 3;
        sentinel();
        drawGrid(h, 1);
        drawTable(h, 3);
        const Rect cell = glyphCell(h, 0x41);
        const Rect onePixel{cell.x1 + 3, cell.y1 + 5, cell.x1 + 3, cell.y1 + 5};
        EXPECT_TRUE(
            writesOnlyIn({gridCell(h, 3, 5), gridColumnLabel(h, 3), gridRowLabel(h, 5), onePixel}));
        EXPECT_EQ(px(onePixel.x1, onePixel.y1), bit(0, h, 0x41, 3, 5) ? 2 : 0);
    }
}

TEST_F(Fixture, MovesInTheOtherViewsMatchAFullRedraw) {
    // Views of the heights that are not current repaint their highlight in the plain colours.
    editorState.curHeight = 16;
    redrawScreen();
    editorState.prevChar = editorState.curChar;
    editorState.curChar = 0x9C;
    for (int h : {8, 14, 16})
        drawTable(h, 2);
    EXPECT_TRUE(matchesFullRedraw(tablesAndLabels));
}

TEST_F(ScreenTest, LabelColoursFollowTheActiveHeight) {
    buildFontSet({{437, {16, 14, 8}}}, randomGlyphs);
    editorState.curChar = 0x42;
    editorState.curHeight = 8;
    editorState.pixCol = 2;
    editorState.pixRow = 5;
    redrawScreen();
    for (int h : {8, 14, 16}) {
        SCOPED_TRACE(h);
        const bool activeView = h == 8;
        for (int i = 0; i < 16; i++) {
            EXPECT_TRUE(labelIs(tableColumnLabel(h, i), i, activeView && i == 2 ? 2 : 4)) << i;
            EXPECT_TRUE(labelIs(tableRowLabel(h, i), i, activeView && i == 4 ? 2 : 4)) << i;
        }
        for (int i = 0; i < h; i++) {
            if (i < 8) {
                EXPECT_TRUE(labelIs(gridColumnLabel(h, i), i, activeView && i == 2 ? 2 : 4)) << i;
            }
            EXPECT_TRUE(labelIs(gridRowLabel(h, i), i, activeView && i == 5 ? 2 : 4)) << i;
        }
        // The current glyph: green in the active table, brown in the others.
        const Rect cell = glyphCell(h, 0x42);
        for (int row = 0; row < h; row++)
            for (int col = 0; col < 8; col++)
                EXPECT_EQ(px(cell.x1 + col, cell.y1 + row),
                          bit(0, h, 0x42, col, row) ? (activeView ? 2 : 6) : 0);
        EXPECT_TRUE(tableShowsBitmap(0, h));
    }
}

TEST_F(ScreenTest, GridCellsAndCursorOutlines) {
    buildFontSet({{437, {16, 14, 8}}}, randomGlyphs);
    struct Case {
        int height, col, row;
    };
    const Case cases[] = {{16, 2, 2}, {8, 0, 0}, {8, 7, 7}, {14, 4, 13}, {16, 7, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " (" << c.col << ", " << c.row << ")");
        editorState.curHeight = static_cast<uint16_t>(c.height);
        editorState.pixCol = static_cast<uint16_t>(c.col);
        editorState.pixRow = static_cast<uint16_t>(c.row);
        fullPicture();
        const Rect cur = gridCell(c.height, c.col, c.row);
        EXPECT_TRUE(outlineIs(cur.x1, cur.y1, cur.x2, cur.y2, 2));
        EXPECT_TRUE(outlineIs(cur.x1 + 1, cur.y1 + 1, cur.x2 - 1, cur.y2 - 1, 0));
        // Every other cell, and every grid of the other heights, shows only the glyph.
        for (int h : {8, 14, 16})
            for (int row = 0; row < h; row++)
                for (int col = 0; col < 8; col++) {
                    const Rect r = gridCell(h, col, row);
                    const int colour = bit(0, h, editorState.curChar, col, row) ? 6 : 0;
                    if (h == c.height && col == c.col && row == c.row)
                        EXPECT_TRUE(areaIs(r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2, colour));
                    else
                        EXPECT_TRUE(areaIs(r.x1, r.y1, r.x2, r.y2, colour))
                            << h << " " << col << " " << row;
                }
    }
    // The example from the description of the views.
    editorState.curHeight = 16;
    editorState.pixCol = 2;
    editorState.pixRow = 2;
    fullPicture();
    EXPECT_TRUE(outlineIs(368, 144, 383, 159, 2));
    EXPECT_TRUE(outlineIs(369, 145, 382, 158, 0));
}

TEST_F(ScreenTest, FramesByModeAndHeight) {
    buildFontSet({{437, {16, 8}}}, randomGlyphs); // frames are drawn for a missing height too
    struct Frame {
        int height, x1, y1, x2, y2;
        bool table;
    };
    const Frame frames[] = {
        {8, 15, 31, 144, 160, false},    {8, 175, 31, 304, 160, true},
        {14, 15, 223, 144, 448, false},  {14, 175, 223, 304, 448, true},
        {16, 335, 111, 464, 368, false}, {16, 495, 111, 624, 368, true},
    };
    for (uint16_t height : {8, 16, 14})
        for (uint16_t mode : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "height " << height << " table mode " << mode);
            editorState.curHeight = height;
            editorState.tableMode = mode;
            for (int h : {8, 14, 16})
                drawFrames(h);
            for (const Frame& f : frames) {
                const bool green = f.height == height && f.table == (mode != 0);
                EXPECT_TRUE(outlineIs(f.x1, f.y1, f.x2, f.y2, green ? 2 : 4))
                    << f.x1 << ", " << f.y1;
            }
        }
}

TEST_F(ScreenTest, MissingHeightShowsTheEmptyPattern) {
    buildFontSet({{437, {16, 8}}}, randomGlyphs);
    editorState.curHeight = 8;
    for (uint16_t mode : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(mode);
        sentinel();
        drawGrid14(mode);
        EXPECT_TRUE(emptyPattern(gridArea(14)));
        EXPECT_TRUE(writesOnlyIn({gridArea(14)})); // its labels are neither drawn nor erased
    }
    for (uint16_t mode : {0, 1, 2, 9}) {
        SCOPED_TRACE(mode);
        sentinel();
        drawTable14(mode);
        EXPECT_TRUE(emptyPattern(tableArea(14)));
        EXPECT_TRUE(writesOnlyIn({tableArea(14)}));
    }
}

TEST_F(ScreenTest, NothingIsDrawnWithoutAFontSet) {
    sentinel();
    for (int h : {8, 14, 16}) {
        drawFrames(h);
        for (uint16_t mode = 0; mode < 6; mode++) {
            drawTable(h, mode);
            drawGrid(h, mode);
        }
    }
    EXPECT_EQ(headless::writeCount(), 0);
}

TEST_F(ScreenTest, OddModesRedrawTheWholeView) {
    buildFontSet({{437, {16, 14, 8}}}, randomGlyphs);
    editorState.curHeight = 14;
    editorState.pixRow = 9;
    struct Case {
        bool table;
        uint16_t mode;
    };
    for (const Case c :
         {Case{true, 5}, Case{true, 4}, Case{true, 0xFFFF}, Case{false, 3}, Case{false, 0xFFFF}}) {
        SCOPED_TRACE(::testing::Message() << (c.table ? "table " : "grid ") << c.mode);
        for (int h : {8, 14, 16}) {
            sentinel();
            c.table ? drawTable(h, 0) : drawGrid(h, 0);
            const auto whole = snapshot();
            const long writes = headless::distinctWrites();
            sentinel();
            c.table ? drawTable(h, c.mode) : drawGrid(h, c.mode);
            EXPECT_EQ(snapshot(), whole) << h;
            EXPECT_EQ(headless::distinctWrites(), writes);
        }
    }
}

TEST_F(ScreenTest, GridRowOutsideTheHeightIsSkipped) {
    buildFontSet({{437, {16, 14, 8}}}, randomGlyphs);
    editorState.curHeight = 16;
    editorState.pixCol = 3;
    editorState.pixRow = 12;
    sentinel();
    drawGrid8(1);
    EXPECT_TRUE(writesOnlyIn({gridColumnLabel(8, 3)}));
    EXPECT_TRUE(labelIs(gridColumnLabel(8, 3), 3, 4));
    // Moving from a row the grid lacks repaints only what it has.
    editorState.prevCol = 3;
    editorState.prevRow = 12;
    editorState.pixRow = 13;
    sentinel();
    drawGrid8(2);
    drawGrid14(2);
    EXPECT_TRUE(writesOnlyIn({gridColumnLabel(8, 3), gridColumnLabel(14, 3), gridRowLabel(14, 12),
                              gridRowLabel(14, 13), gridCell(14, 3, 12), gridCell(14, 3, 13)}));
}

} // namespace
