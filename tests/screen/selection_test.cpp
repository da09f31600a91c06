// Changing the code page and the height: the new selection, and a picture equal to a full
// redraw of it.
#include "case_names.h"
#include "screen_support.h"

#include "screen/layout.h"
#include "screen/views.h"

using namespace screentest;

namespace {

struct OpCase {
    const char* what;
    std::vector<PageSpec> cps;
    uint16_t cp, height, row;
    void (*op)();
    uint16_t wantCp, wantHeight, wantRow;
};

const PageSpec all3{437, {16, 14, 8}};
const PageSpec only8and16{850, {16, 8}};
const PageSpec only14and16{852, {16, 14}};
const PageSpec only8{1000, {8}};
const PageSpec only14{10000, {14}};
const PageSpec only16{65001, {16}};

const OpCase opCases[] = {
    {"select: 14 missing goes to 16", {only8and16}, 0, 14, 2, selectCodePage, 0, 16, 2},
    {"select: 8 missing goes to 14", {only14and16}, 0, 8, 5, selectCodePage, 0, 14, 5},
    {"select: 8 missing, no 14, goes to 16", {only16}, 0, 8, 5, selectCodePage, 0, 16, 5},
    {"select: 14 missing, no 16, goes to 8", {only8}, 0, 14, 13, selectCodePage, 0, 8, 5},
    {"select: 16 missing goes to 8", {only8and16, only14}, 1, 16, 3, selectCodePage, 1, 14, 3},
    {"select: 16 missing, no 8, goes to 14", {only14}, 0, 16, 15, selectCodePage, 0, 14, 7},
    {"select: height kept, row kept", {all3}, 0, 16, 12, selectCodePage, 0, 16, 12},
    {"select: another height, row cut to 3 bits", {only14}, 0, 16, 13, selectCodePage, 0, 14, 5},
    {"down from 16 to 8 reduces the row", {only8and16}, 0, 16, 12, cycleHeightDown, 0, 8, 4},
    {"down from 8 to 16 keeps the row", {only8and16}, 0, 8, 4, cycleHeightDown, 0, 16, 4},
    {"up from 16 to 14 reduces the row", {only14and16}, 0, 16, 15, cycleHeightUp, 0, 14, 1},
    {"up from 14 to 16 keeps the row", {only14and16}, 0, 14, 1, cycleHeightUp, 0, 16, 1},
    {"down, all three: 8 to 16", {all3}, 0, 8, 7, cycleHeightDown, 0, 16, 7},
    {"down, all three: 16 to 14", {all3}, 0, 16, 15, cycleHeightDown, 0, 14, 1},
    {"down, all three: 14 to 8", {all3}, 0, 14, 13, cycleHeightDown, 0, 8, 5},
    {"up, all three: 8 to 14", {all3}, 0, 8, 6, cycleHeightUp, 0, 14, 6},
    {"up, all three: 14 to 16", {all3}, 0, 14, 13, cycleHeightUp, 0, 16, 13},
    {"up, all three: 16 to 8", {all3}, 0, 16, 9, cycleHeightUp, 0, 8, 1},
    {"down with one font keeps it", {only14}, 0, 14, 11, cycleHeightDown, 0, 14, 11},
    {"up with one font keeps it", {only16}, 0, 16, 11, cycleHeightUp, 0, 16, 11},
    {"next wraps to 0", {all3, only8, only16}, 2, 16, 2, nextCodePage, 0, 16, 2},
    {"next to a page without the height", {all3, only8, only16}, 0, 16, 10, nextCodePage, 1, 8, 2},
    {"prev wraps to the last", {all3, only8, only14}, 0, 8, 2, prevCodePage, 2, 14, 2},
    {"prev", {all3, only8, only16}, 2, 16, 2, prevCodePage, 1, 8, 2},
    {"next with one page stays", {only14and16}, 0, 14, 2, nextCodePage, 0, 14, 2},
    {"prev with one page stays", {only14and16}, 0, 16, 2, prevCodePage, 0, 16, 2},
    {"redraw keeps 12 at 16", {all3}, 0, 16, 12, redrawScreen, 0, 16, 12},
    {"redraw keeps 13 at 14", {all3}, 0, 14, 13, redrawScreen, 0, 14, 13},
    {"redraw cuts 12 at 8 to 4", {all3}, 0, 8, 12, redrawScreen, 0, 8, 4},
    {"redraw cuts 14 at 14 to 6", {all3}, 0, 14, 14, redrawScreen, 0, 14, 6},
    {"redraw keeps 7", {all3}, 0, 16, 7, redrawScreen, 0, 16, 7},
};

void PrintTo(const OpCase& c, std::ostream* os) { *os << c.what; }

bool isLabelOfMissingHeight(int x, int y) {
    struct Labels {
        int height, gx, gy, tx;
    };
    for (const Labels l :
         {Labels{8, 16, 32, 176}, Labels{14, 16, 224, 176}, Labels{16, 336, 112, 496}}) {
        if (hasHeight(editorState.curCp, l.height)) continue;
        const int bottom = l.gy + 16 * l.height - 1;
        // The frames, one pixel outside the views, are redrawn.
        if (y == l.gy - 1 || x == l.gx - 1 || x == l.tx - 1) continue;
        if (y >= l.gy - 8 && y < l.gy && x >= l.gx - 8 && x <= l.tx + 127) return true;
        if (y >= l.gy && y <= bottom &&
            ((x >= l.gx - 8 && x < l.gx) || (x >= l.tx - 8 && x < l.tx)))
            return true;
    }
    return false;
}

class SelectionOps : public ScreenTest, public ::testing::WithParamInterface<OpCase> {};

TEST_P(SelectionOps, NewSelectionAndPicture) {
    const OpCase& c = GetParam();
    buildFontSet(c.cps, randomGlyphs);
    std::strcpy(fileName, "EGA.CPI");
    editorState.curCp = c.cp;
    editorState.curHeight = c.height;
    editorState.pixCol = 5;
    editorState.pixRow = c.row;
    editorState.curChar = 0x9A;
    editorState.tableMode = 1;
    // The screen as it stood before, drawn for a height the page has.
    const EditorState start = editorState;
    for (int h : {16, 14, 8})
        if (!hasHeight(c.cp, editorState.curHeight) && hasHeight(c.cp, h))
            editorState.curHeight = static_cast<uint16_t>(h);
    if (editorState.pixRow >= editorState.curHeight) editorState.pixRow &= 7;
    fullPicture();
    editorState = start;
    const auto before = snapshot();

    c.op();
    EXPECT_EQ(editorState.curCp, c.wantCp);
    EXPECT_EQ(editorState.curHeight, c.wantHeight);
    EXPECT_EQ(editorState.pixRow, c.wantRow);
    EXPECT_EQ(editorState.pixCol, 5);
    EXPECT_EQ(editorState.curChar, 0x9A);
    if (c.op != redrawScreen) {
        EXPECT_EQ(editorState.prevCol, 5);
        EXPECT_EQ(editorState.prevRow, c.row);
    }

    const auto after = snapshot();
    const EditorState done = editorState;
    fullPicture();
    editorState = done;
    const auto full = snapshot();
    // The labels of a height the new page lacks are neither drawn nor erased; everything else
    // is as a full redraw paints it.
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++) {
            const int i = y * screenWidth + x;
            const bool stale = isLabelOfMissingHeight(x, y);
            ASSERT_EQ(after[i], stale ? before[i] : full[i])
                << "pixel (" << x << ", " << y << ")"
                << (stale ? ", a label of a missing height" : "");
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionOps, ::testing::ValuesIn(opCases),
                         [](const auto& info) { return testName(info.param.what); });

// With one font the cycle has nowhere to go, but still repaints the height's views and the
// status row.
TEST_F(ScreenTest, CycleWithOneFontRepaints) {
    buildFontSet({only8}, randomGlyphs);
    redrawScreen();
    sentinel();
    cycleHeightUp();
    EXPECT_NE(px(16 + 16 * 2 + 8, 32 + 16 * 2), 15); // the cursor cell
    EXPECT_TRUE(textAt(120, 0,
                       "\xB0\xB0"
                       "cp1000\xB0"
                       "8x08\xB0",
                       2, 0));
    EXPECT_EQ(px(15, 31), 2);  // the grid frame
    EXPECT_EQ(px(175, 31), 4); // the table frame
}

} // namespace
