// Scripted mouse sessions: grids, tables, the code-page list, the status row and the menu.
#include "case_names.h"
#include "session.h"

#include "app/app.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cctype>

#include <cstring>
#include <vector>

namespace {

EditorState& st = editorState;

class Mouse : public ::testing::Test {
  protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
    void open(const std::vector<PageSpec>& pages) {
        buildFontSet(pages);
        openEditor(true);
    }
};

// One glyph row's byte of code page 0.
uint8_t& glyphByte(int h, int ch, int row) { return bitmapOf(0, h)[ch * h + row]; }

// The centre of cell (col, row) of a grid.
Input overGrid(int h, int col, int row, uint16_t buttons = 0) {
    const int x0 = h == 16 ? 336 : 16, y0 = h == 8 ? 32 : h == 14 ? 224 : 112;
    return mouse(x0 + 16 * col + 8, y0 + 16 * row + 8, buttons);
}
// The middle of a character's cell in a table.
Input overTable(int h, int ch, uint16_t buttons) {
    const int x0 = h == 16 ? 496 : 176, y0 = h == 8 ? 32 : h == 14 ? 224 : 112;
    return mouse(x0 + 8 * (ch % 16) + 4, y0 + h * (ch / 16) + h / 2, buttons);
}
const Input nowhere = mouse(320, 200); // between the views: no region

TEST_F(Mouse, HoverMovesTheCursorAndTheActiveHeight) {
    open({{437, {8, 16}}});
    ASSERT_EQ(st.curHeight, 8);
    st.tableMode = 1;
    runSession({overGrid(8, 5, 6), overGrid(16, 3, 12)});
    EXPECT_EQ(st.curHeight, 16);
    EXPECT_EQ(st.tableMode, 0);
    EXPECT_EQ(st.pixCol, 3);
    EXPECT_EQ(st.pixRow, 12);
    EXPECT_FALSE(headless::mouseVisible());
    // The height-8 views are plain again and the status row says 8x16.
    EXPECT_EQ(diffFromFullRedraw(), "");
    for (int i = 0; i < 256 * 8; i++)
        ASSERT_EQ(fontSet.sfb8[0][i], patternByte(0, 8, i));
    for (int i = 0; i < 256 * 16; i++)
        ASSERT_EQ(fontSet.sfb16[0][i], patternByte(0, 16, i));
}

struct GridCase {
    const char* name;
    std::vector<Input> inputs;
    int height, col, row; // where the cursor ends
    int editRow;          // the glyph row of curChar whose byte is checked
    uint8_t before, after;
};

std::vector<Input> dragAlongRow(int h, int row, uint16_t buttons) {
    std::vector<Input> in;
    const int x0 = h == 16 ? 336 : 16, y0 = h == 8 ? 32 : h == 14 ? 224 : 112;
    // Every pixel of the row on the way, several reads per cell.
    for (int x = x0; x < x0 + 128; x += 5)
        in.push_back(mouse(x, y0 + 16 * row + 3, buttons));
    return in;
}

std::vector<Input> repeated(Input in, int n) { return std::vector<Input>(n, in); }

const GridCase gridCases[] = {
    {"left press at the grid's first pixel", {mouse(16, 32, 1)}, 8, 0, 0, 0, 0x00, 0x80},
    {"left press at the grid's last pixel", {mouse(143, 159, 1)}, 8, 7, 7, 7, 0x00, 0x01},
    {"left drag sets a row", dragAlongRow(16, 3, 1), 16, 7, 3, 3, 0x24, 0xFF},
    {"right drag clears a row", dragAlongRow(14, 13, 2), 14, 7, 13, 13, 0xDB, 0x00},
    {"left wins over right", {overGrid(14, 1, 1, 3)}, 14, 1, 1, 1, 0x00, 0x40},
    {"right wins over middle", {overGrid(16, 1, 1, 6)}, 16, 1, 1, 1, 0xFF, 0xBF},
    // However long it is held, the middle button inverts a pixel once.
    {"middle held one read inverts once", repeated(overGrid(16, 0, 9, 4), 1), 16, 0, 9, 9, 0x0F,
     0x8F},
    {"middle held three reads inverts once", repeated(overGrid(16, 0, 9, 4), 3), 16, 0, 9, 9, 0x0F,
     0x8F},
    {"middle held four reads inverts once", repeated(overGrid(8, 2, 2, 4), 4), 8, 2, 2, 2, 0x0F,
     0x2F},
    {"middle pressed twice inverts twice",
     {overGrid(8, 2, 2, 4), overGrid(8, 2, 2, 4), overGrid(8, 2, 2), overGrid(8, 2, 2, 4),
      overGrid(8, 2, 2, 4), overGrid(8, 2, 2, 4)},
     8,
     2,
     2,
     2,
     0x0F,
     0x0F},
    {"middle drag over four pixels inverts each once",
     {overGrid(8, 0, 5, 4), overGrid(8, 0, 5, 4), overGrid(8, 1, 5, 4), overGrid(8, 2, 5, 4),
      overGrid(8, 2, 5, 4), overGrid(8, 3, 5, 4), overGrid(8, 3, 5, 4)},
     8,
     3,
     5,
     5,
     0x0F,
     0xFF},
    {"middle held back in from outside the grid inverts again",
     {overGrid(8, 0, 5, 4), mouse(320, 200, 4), overGrid(8, 0, 5, 4)},
     8,
     0,
     5,
     5,
     0x00,
     0x00},
    {"middle back over the first pixel inverts it again",
     {overGrid(8, 0, 5, 4), overGrid(8, 1, 5, 4), overGrid(8, 0, 5, 4), overGrid(8, 0, 5, 4)},
     8,
     0,
     5,
     5,
     0x00,
     0x40},
    {"hover edits nothing", {overGrid(14, 4, 4), overGrid(14, 4, 5)}, 14, 4, 5, 4, 0x00, 0x00},
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridButtons : public Mouse, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridButtons, EditThePixelsPassedOver) {
    const GridCase& c = GetParam();
    open({{437, {8, 14, 16}}});
    glyphByte(c.height, 0x42, c.editRow) = c.before;
    diffFromFullRedraw();
    runSession(c.inputs);
    EXPECT_EQ(st.curHeight, c.height);
    EXPECT_EQ(st.pixCol, c.col);
    EXPECT_EQ(st.pixRow, c.row);
    EXPECT_EQ(st.tableMode, 0);
    EXPECT_EQ(int(glyphByte(c.height, 0x42, c.editRow)), int(c.after));
    EXPECT_EQ(diffFromFullRedraw(), "");
}

INSTANTIATE_TEST_SUITE_P(Grid, GridButtons, ::testing::ValuesIn(gridCases), caseName);

TEST_F(Mouse, RestingOverAGridRedrawsNothing) {
    open({{437, {8, 14, 16}}});
    runSession({overGrid(14, 3, 3)});
    headless::resetWriteCount();
    runSession(repeated(mouse(16 + 50, 224 + 50), 50));
    EXPECT_EQ(headless::writeCount(), 0);
}

struct TableCase {
    const char* name;
    std::vector<PageSpec> pages;
    uint16_t height, pixRow, tableMode; // before
    std::vector<Input> inputs;
    uint16_t wantHeight, wantChar, wantRow, wantMode;
};

const std::vector<PageSpec> allThree = {{437, {8, 14, 16}}};

const TableCase tableCases[] = {
    {"h14 first cell corner", allThree, 8, 2, 0, {mouse(176, 224, 1)}, 14, 0x00, 2, 1},
    {"h14 last cell corner", allThree, 8, 2, 0, {mouse(303, 447, 1)}, 14, 0xFF, 2, 1},
    {"h14 inside 0x11", allThree, 8, 2, 0, {mouse(184, 238, 1)}, 14, 0x11, 2, 1},
    {"h8 from h16 row 12", allThree, 16, 12, 0, {overTable(8, 0x30, 1)}, 8, 0x30, 4, 1},
    {"h14 from h16 row 15", allThree, 16, 15, 0, {overTable(14, 0x30, 2)}, 14, 0x30, 1, 1},
    {"h16 keeps row 13 from h14", allThree, 14, 13, 1, {overTable(16, 0x99, 4)}, 16, 0x99, 13, 1},
    {"same character other height", allThree, 8, 2, 0, {overTable(16, 0x42, 1)}, 16, 0x42, 2, 1},
    {"same character same height", allThree, 8, 2, 0, {overTable(8, 0x42, 1)}, 8, 0x42, 2, 1},
    {"drag across a table keeps the last",
     allThree,
     8,
     2,
     1,
     {overTable(16, 0x20, 1), overTable(16, 0x21, 1), overTable(16, 0x31, 1),
      overTable(16, 0x32, 1), overTable(16, 0x33, 0)},
     16,
     0x32,
     2,
     1},
    {"no button over a table", allThree, 8, 2, 0, {overTable(8, 0x10, 0)}, 8, 0x42, 2, 0},
    {"table of a missing height",
     {{437, {8, 16}}},
     8,
     2,
     0,
     {overTable(14, 0x10, 1)},
     8,
     0x42,
     2,
     0},
};

TEST_F(Mouse, TablesSelectTheCharacterUnderAHeldButton) {
    for (const TableCase& c : tableCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        open(c.pages);
        st.curHeight = c.height;
        st.pixRow = c.pixRow;
        st.tableMode = c.tableMode;
        diffFromFullRedraw();
        runSession(c.inputs);
        EXPECT_EQ(st.curHeight, c.wantHeight);
        EXPECT_EQ(st.curChar, c.wantChar);
        EXPECT_EQ(st.pixRow, c.wantRow);
        EXPECT_EQ(st.tableMode, c.wantMode);
        EXPECT_EQ(diffFromFullRedraw(), "");
    }
}

struct PressCase {
    const char* name;
    int pages;
    uint16_t cp, height;
    std::vector<Input> inputs;
    uint16_t wantCp, wantHeight;
};

const PressCase pressCases[] = {
    {"list sixth cell of five pages", 5, 1, 8, {mouse(568, 16, 1), mouse(568, 16, 0)}, 1, 8},
    {"list fifth cell", 5, 1, 8, {mouse(520, 16, 1)}, 4, 8},
    {"list second row", 9, 0, 8, {mouse(330 + 48 * 2, 25, 2)}, 8, 8},
    {"list held from elsewhere", 5, 1, 8, {mouse(320, 200, 1), mouse(520, 16, 1)}, 1, 8},
    {"list held stays one press",
     5,
     0,
     8,
     {mouse(380, 16, 1), mouse(380, 16, 1), mouse(520, 16, 1)},
     1,
     8},
    {"cp field left steps on", 5, 2, 8, {mouse(150, 3, 1)}, 3, 8},
    {"cp field left wraps", 5, 4, 8, {mouse(128, 0, 1)}, 0, 8},
    {"cp field right steps back", 5, 0, 8, {mouse(183, 7, 2)}, 4, 8},
    {"cp field middle steps back", 5, 3, 8, {mouse(160, 4, 4)}, 2, 8},
    {"height field left cycles up", 5, 0, 8, {mouse(192, 0, 1)}, 0, 14},
    {"height field right cycles down", 5, 0, 8, {mouse(223, 7, 2)}, 0, 16},
    {"two presses", 5, 0, 8, {mouse(200, 3, 2), mouse(200, 3, 0), mouse(200, 3, 2)}, 0, 14},
    {"release is no press", 5, 0, 8, {mouse(200, 3, 0)}, 0, 8},
    {"the gap before the height", 5, 0, 8, {mouse(187, 3, 1)}, 0, 8},
};

TEST_F(Mouse, ListAndStatusRowActOnAPress) {
    for (const PressCase& c : pressCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        std::vector<PageSpec> pages;
        for (int i = 0; i < c.pages; i++)
            pages.push_back({uint16_t(437 + i), {8, 14, 16}});
        open(pages);
        st.curCp = c.cp;
        st.curHeight = c.height;
        diffFromFullRedraw();
        runSession(c.inputs);
        EXPECT_EQ(st.curCp, c.wantCp);
        EXPECT_EQ(st.curHeight, c.wantHeight);
        EXPECT_EQ(diffFromFullRedraw(), "");
    }
}

// Pixels of colour 4 over a menu word: a started command marks its word.
int markedPixels(int wordX, int letters) {
    int n = 0;
    for (int y = 472; y < 480; y++)
        for (int x = wordX; x < wordX + 8 * letters; x++)
            n += headless::pixel(x, y) == 4;
    return n;
}
bool dialogShown() {
    for (int x = 152; x <= 487; x++)
        if (headless::pixel(x, 184) != 0) return true;
    return false;
}

struct MenuCase {
    const char* name;
    bool withFile;
    std::vector<Input> inputs;
    int wordX, letters; // the word a started command marks; 0 when nothing may start
};

const MenuCase menuCases[] = {
    {"new without a font set", false, {mouse(0, 472, 1)}, 16, 3},
    {"load without a font set", false, {mouse(167, 479, 2)}, 136, 4},
    {"save without a font set", false, {mouse(80, 475, 1)}, 0, 0},
    {"number without a font set", false, {mouse(270, 475, 1)}, 0, 0},
    {"delCP without a font set", false, {mouse(540, 475, 4)}, 0, 0},
    {"save with a font set", true, {mouse(56, 472, 1)}, 72, 4},
    {"number with a font set", true, {mouse(303, 479, 1)}, 256, 6},
    {"newCP with a font set", true, {mouse(400, 475, 2)}, 400, 5},
    {"gap between items", true, {mouse(45, 475, 1), mouse(108, 475, 0), mouse(108, 475, 1)}, 0, 0},
    {"dragged onto new", false, {mouse(300, 300, 1), mouse(20, 475, 1)}, 0, 0},
    {"dragged onto number", true, {mouse(320, 200, 1), mouse(270, 475, 1)}, 0, 0},
};

TEST_F(Mouse, MenuItemsStartTheirCommandsOnAPress) {
    for (const MenuCase& c : menuCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        if (c.withFile) buildFontSet(allThree);
        openEditor(true);
        const std::vector<uint8_t> screen(headless::pixels(), headless::pixels() + 640 * 480);
        const EditorState before = st;
        runSession(c.inputs);
        if (c.wordX) {
            EXPECT_GT(markedPixels(c.wordX, c.letters), 0) << "the command did not start";
            EXPECT_TRUE(dialogShown());
        } else {
            EXPECT_TRUE(std::equal(screen.begin(), screen.end(), headless::pixels()));
            EXPECT_EQ(st.fileOpen, before.fileOpen);
            EXPECT_EQ(st.curCp, before.curCp);
        }
    }
}

TEST_F(Mouse, EndEndsTheProgram) {
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        resetEverything();
        if (withFile) buildFontSet(allThree);
        openEditor(true);
        EXPECT_EQ(runSession({mouse(639, 479, 1), mouse(0, 0, 0)}), 0);
        EXPECT_FALSE(headless::isOpen());
        EXPECT_EQ(fontSet.fih, nullptr);
        EXPECT_EQ(headless::pendingMouse(), 1);
    }
}

TEST_F(Mouse, PointerHiddenWhileARegionActsAndBackOnTheFirstPassOutside) {
    open(allThree);
    ASSERT_TRUE(headless::mouseVisible());
    runSession(repeated(overGrid(8, 1, 1), 20));
    EXPECT_FALSE(headless::mouseVisible());
    runSession({nowhere});
    EXPECT_TRUE(headless::mouseVisible());
    // Over a table only while a button is held.
    runSession({overTable(8, 3, 1)});
    EXPECT_FALSE(headless::mouseVisible());
    runSession({overTable(8, 3, 0)});
    EXPECT_TRUE(headless::mouseVisible());
}

TEST_F(Mouse, RegionsNeedAFontSet) {
    openEditor(true);
    const std::vector<uint8_t> screen(headless::pixels(), headless::pixels() + 640 * 480);
    runSession({overGrid(8, 1, 1, 1), overTable(16, 5, 1), mouse(330, 16, 1), mouse(130, 0, 0),
                mouse(130, 0, 1), mouse(200, 0, 0), mouse(200, 0, 2)});
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), headless::pixels()));
    EXPECT_TRUE(headless::mouseVisible());
    EXPECT_EQ(st.curHeight, 8);
    EXPECT_EQ(st.pixCol, 2);
}

} // namespace
