// Scripted keyboard sessions: the key tables of both modes, editing, and keys without a font set.
#include "case_names.h"
#include "session.h"

#include "app/app.h"
#include "edit/edit.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

EditorState& st = editorState;

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }

    // One code page with all three heights, the given one current, drawn as a full redraw would.
    void openAt(int height, bool withMouse = false) {
        buildFontSet({{437, {16, 14, 8}}});
        openEditor(withMouse);
        st.curHeight = uint16_t(height);
        diffFromFullRedraw();
    }
};

std::vector<Input> keys(const std::vector<uint16_t>& codes) {
    std::vector<Input> in;
    for (uint16_t c : codes)
        in.push_back(key(c));
    return in;
}

struct CursorCase {
    const char* name;
    int height;
    uint16_t col, row;
    std::vector<uint16_t> keys;
    uint16_t wantCol, wantRow;
};

const CursorCase cursorCases[] = {
    {"h14 up from top row", 14, 2, 0, {kUp}, 2, 13},
    {"h14 down from bottom row", 14, 2, 13, {kDown}, 2, 0},
    {"h14 left from column 0", 14, 0, 5, {kLeft}, 7, 5},
    {"h8 up from top row", 8, 3, 0, {kUp}, 3, 7},
    {"h8 down from row 7", 8, 3, 7, {kDown}, 3, 0},
    {"h16 up from top row", 16, 4, 0, {kUp}, 4, 15},
    {"h16 down from row 15", 16, 4, 15, {kDown}, 4, 0},
    {"right from column 7 stays in its row", 16, 7, 9, {kRight}, 0, 9},
    {"keypad 8 moves up", 16, 1, 4, {0x4838}, 1, 3},
    {"keypad 6 moves right", 8, 1, 4, {0x4D36}, 2, 4},
    {"keypad 2 moves down", 14, 1, 4, {0x5032}, 1, 5},
    {"a walk round a corner", 14, 0, 13, {kDown, kLeft, kLeft, kUp, kRight}, 7, 13},
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class CursorKeys : public Keyboard, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorKeys, MoveAndRepaintLikeAFullRedraw) {
    const CursorCase& c = GetParam();
    openAt(c.height);
    st.pixCol = c.col;
    st.pixRow = c.row;
    diffFromFullRedraw();
    runSession(keys(c.keys));
    EXPECT_EQ(st.pixCol, c.wantCol);
    EXPECT_EQ(st.pixRow, c.wantRow);
    EXPECT_EQ(st.curHeight, c.height);
    EXPECT_EQ(st.curChar, 0x42);
    EXPECT_EQ(diffFromFullRedraw(), "");
}

INSTANTIATE_TEST_SUITE_P(Grid, CursorKeys, ::testing::ValuesIn(cursorCases), caseName);

struct CharCase {
    uint16_t from;
    uint16_t key;
    uint16_t want;
};

const CharCase charCases[] = {
    {0x05, kUp, 0xF5},   {0x00, kLeft, 0xFF}, {0xFF, kRight, 0x00},
    {0xF3, kDown, 0x03}, {0x40, kLeft, 0x3F}, {0x42, 0x4838, 0x32}, // keypad 8
};

TEST_F(Keyboard, TableModeArrowsMoveTheCharacterAndAllGridsFollow) {
    for (const CharCase& c : charCases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << std::hex << c.key);
        resetEverything();
        // Height 14 missing: its grid must stay the empty pattern.
        buildFontSet({{850, {16, 8}}});
        openEditor(false);
        st.tableMode = 1;
        st.curChar = c.from;
        st.pixCol = 5;
        st.pixRow = 6;
        diffFromFullRedraw();
        runSession({key(c.key)});
        EXPECT_EQ(st.curChar, c.want);
        EXPECT_EQ(st.prevChar, c.from);
        EXPECT_EQ(st.pixCol, 5);
        EXPECT_EQ(st.pixRow, 6);
        EXPECT_EQ(diffFromFullRedraw(), "");
    }
}

struct EditCase {
    const char* name;
    uint16_t tableMode;
    bool bitBefore;
    std::vector<uint16_t> keys;
    bool bitAfter;
};

const EditCase editCases[] = {
    {"space sets a clear pixel", 0, false, {kSpace}, true},
    {"space clears a set pixel", 0, true, {kSpace}, false},
    {"space twice restores", 0, false, {kSpace, kSpace}, false},
    {"enter sets", 0, false, {kEnter}, true},
    {"enter on a set pixel", 0, true, {kEnter}, true},
    {"ctrl enter sets like enter", 0, false, {0x1C0A}, true},
    {"backspace clears", 0, true, {kBackspace}, false},
    {"backspace on a clear pixel", 0, false, {kBackspace}, false},
    {"table mode space", 1, false, {kSpace}, false},
    {"table mode enter", 1, false, {kEnter}, false},
    {"table mode backspace", 1, true, {kBackspace}, true},
};

TEST_F(Keyboard, EditKeysChangeOnlyTheCursorPixel) {
    // Height 14, character 0x1F (table row 1, a glyph split into bands), last row and column.
    for (const EditCase& c : editCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        openAt(14);
        st.tableMode = c.tableMode;
        st.curChar = 0x1F;
        st.pixCol = 7;
        st.pixRow = 13;
        uint8_t* bits = fontSet.sfb14[0];
        const int at = 0x1F * 14 + 13;
        bits[at] = uint8_t(c.bitBefore ? bits[at] | 0x01 : bits[at] & ~0x01);
        std::vector<uint8_t> want(bits, bits + 256 * 14);
        want[at] = uint8_t(c.bitAfter ? want[at] | 0x01 : want[at] & ~0x01);
        diffFromFullRedraw();
        headless::resetWriteCount();
        runSession(keys(c.keys));
        EXPECT_EQ(std::vector<uint8_t>(bits, bits + 256 * 14), want);
        for (int i = 0; i < 256 * 8; i++)
            ASSERT_EQ(fontSet.sfb8[0][i], patternByte(0, 8, i)) << i;
        for (int i = 0; i < 256 * 16; i++)
            ASSERT_EQ(fontSet.sfb16[0][i], patternByte(0, 16, i)) << i;
        // An edit that changes nothing still repaints its cell and table pixel.
        if (c.tableMode == 0) {
            EXPECT_GT(headless::writeCount(), 0);
        }
        EXPECT_EQ(diffFromFullRedraw(), "");
    }
}

struct CommonCase {
    const char* name;
    std::vector<PageSpec> pages;
    uint16_t cp, height, tableMode;
    std::vector<uint16_t> keys;
    uint16_t wantCp, wantHeight, wantTableMode;
    // A height the new page lacks keeps the labels the old page drew (the views leave the
    // labels of a missing height alone), so only a full redraw clears them.
    bool staleLabels = false;
};

const CommonCase commonCases[] = {
    {"tab to table mode", {{437, {8, 14, 16}}}, 0, 14, 0, {kTab}, 0, 14, 1},
    {"shift tab back to grid mode", {{437, {8, 14, 16}}}, 0, 14, 1, {0x0F00}, 0, 14, 0},
    {"pgdn from the last page wraps",
     {{437, {8}}, {850, {8}}, {852, {8}}},
     2,
     8,
     0,
     {kPgDn},
     0,
     8,
     0},
    {"pgup from the first page wraps",
     {{437, {8}}, {850, {8}}, {852, {8}}},
     0,
     8,
     0,
     {kPgUp},
     2,
     8,
     0},
    {"pgdn to a page without the height",
     {{437, {8}}, {850, {16}}},
     0,
     8,
     0,
     {kPgDn},
     1,
     16,
     0,
     true},
    {"home cycles down past a missing height", {{437, {8, 16}}}, 0, 8, 0, {kHome}, 0, 16, 0},
    {"end cycles up", {{437, {8, 14, 16}}}, 0, 8, 1, {kEnd}, 0, 14, 1},
    {"end twice", {{437, {8, 14, 16}}}, 0, 8, 0, {kEnd, kEnd}, 0, 16, 0},
    {"keypad 9 as pgup", {{437, {8}}, {850, {8}}}, 0, 8, 0, {0x4939}, 1, 8, 0},
};

TEST_F(Keyboard, KeysOfBothModes) {
    for (const CommonCase& c : commonCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        buildFontSet(c.pages);
        openEditor(false);
        st.curCp = c.cp;
        st.curHeight = c.height;
        st.tableMode = c.tableMode;
        diffFromFullRedraw();
        runSession(keys(c.keys));
        EXPECT_EQ(st.curCp, c.wantCp);
        EXPECT_EQ(st.curHeight, c.wantHeight);
        EXPECT_EQ(st.tableMode, c.wantTableMode);
        if (!c.staleLabels) {
            EXPECT_EQ(diffFromFullRedraw(), "");
        }
    }
}

// Keys that must do nothing at all: neither state nor screen nor font set may change.
void expectNoEffect(const std::vector<uint16_t>& codes) {
    for (uint16_t code : codes) {
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << code);
        const EditorState before = st;
        const std::vector<uint8_t> screen(headless::pixels(), headless::pixels() + 640 * 480);
        const std::string console = headless::consoleText();
        EXPECT_EQ(runSession({key(code)}), -1);
        EditorState after = st;
        after.lastKey = before.lastKey;
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        EXPECT_TRUE(std::equal(screen.begin(), screen.end(), headless::pixels()));
        EXPECT_EQ(headless::consoleText(), console);
    }
}

TEST_F(Keyboard, WithoutAFontSetOnlyNewLoadAndEndAct) {
    openEditor(false);
    ASSERT_EQ(st.fileOpen, 0);
    std::vector<uint16_t> dead = {kUp,   kDown, kLeft, kRight, kTab,   kPgUp,
                                  kPgDn, kHome, kEnd,  kSpace, kEnter, kBackspace};
    for (int f = 2; f <= 9; f++) {
        if (f != 3) dead.push_back(fKey(f));
    }
    expectNoEffect(dead);
    EXPECT_EQ(fontSet.fih, nullptr);
}

TEST_F(Keyboard, UnknownKeysDoNothing) {
    openAt(8);
    fontSet.sfb8[0][0x42 * 8 + 2] |= 0x20; // under the cursor, so a stray edit would show
    // A typed letter finds its character (glyph_keys_test); Alt+A types nothing.
    expectNoEffect({0x5400 /* Shift+F1 */, 0x011B /* Esc */, 0x1E00 /* Alt+A */, 0x0000});
}

// F1 and F3 work without a font set: each marks its menu word and asks for its input,
// where the script runs out.
TEST_F(Keyboard, NewAndLoadStartWithoutAFontSet) {
    struct {
        uint16_t key;
        int wordX, wordLength;
    } cases[] = {{kF1, 16, 3}, {fKey(3), 136, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wordX);
        resetEverything();
        openEditor(false);
        EXPECT_EQ(runSession({key(c.key)}), -1);
        int box = 0;
        for (int x = 152; x <= 487; x++)
            box += headless::pixel(x, 184) != 0;
        EXPECT_GT(box, 0) << "no dialog box asks for the command's input";
        int red = 0;
        for (int y = 472; y < 480; y++)
            for (int x = c.wordX; x < c.wordX + 8 * c.wordLength; x++)
                red += headless::pixel(x, y) == 4;
        EXPECT_GT(red, 0) << "the command's menu word is not marked";
    }
}

TEST_F(Keyboard, F10EndsWithStatusZeroAndReleasesEverything) {
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        resetEverything();
        if (withFile) buildFontSet({{437, {8, 14, 16}}});
        openEditor(true);
        EXPECT_EQ(runSession({key(kF10), key(kDown)}), 0);
        EXPECT_FALSE(headless::isOpen());
        EXPECT_EQ(fontSet.fih, nullptr);
        EXPECT_EQ(fontSet.sfb8[0], nullptr);
        EXPECT_EQ(headless::pendingKeys(), 1) << "keys after F10 are not read";
    }
}

TEST_F(Keyboard, KeysTypedAheadWhileAKeyIsHandledAreDropped) {
    for (bool withMouse : {false, true}) {
        SCOPED_TRACE(withMouse);
        openAt(16, withMouse);
        st.pixRow = 0;
        // Two repeats arrive while the first Down is handled; the last Down comes later.
        headless::queueKey(kDown);
        headless::queueTypeAhead(kDown);
        headless::queueTypeAhead(kDown);
        headless::queueKey(kDown);
        EXPECT_EQ(runSession({}), -1);
        EXPECT_EQ(st.pixRow, 2) << "a held key moves one step per pass";
        EXPECT_EQ(headless::pendingKeys(), 0);
        EXPECT_EQ(diffFromFullRedraw(), "");
        resetEverything();
    }
}

TEST_F(Keyboard, PointerComesBackAfterAKeyOnlyWhenTheMouseLeftItShown) {
    openAt(8, true);
    ASSERT_TRUE(headless::mouseVisible());
    runSession({key(kDown)});
    EXPECT_TRUE(headless::mouseVisible());
    // Resting over the grid hides it; a key then leaves it hidden.
    runSession({mouse(20, 40), key(kDown)});
    EXPECT_FALSE(headless::mouseVisible());
    EXPECT_EQ(st.pixRow, 1);
    runSession({mouse(320, 200)});
    EXPECT_TRUE(headless::mouseVisible());
}

TEST_F(Keyboard, WithoutAMouseThePointerStaysOff) {
    openAt(8, false);
    EXPECT_EQ(st.mousePresent, 0);
    runSession({key(kDown), key(kTab)});
    EXPECT_FALSE(headless::mouseVisible());
    EXPECT_EQ(st.tableMode, 1);
}

TEST(EditPixel, AddressesByteAndBitOfTheCurrentGlyph) {
    resetEverything();
    buildFontSet({{437, {8}}, {850, {8, 16}}});
    editorState.curCp = 1;
    editorState.curHeight = 16;
    editorState.curChar = 0xFF;
    editorState.pixCol = 0;
    editorState.pixRow = 15;
    uint8_t* bits = fontSet.sfb16[1];
    const int at = 0xFF * 16 + 15;
    bits[at] = 0x00;
    editPixel(pixelSet);
    EXPECT_EQ(bits[at], 0x80);
    editPixel(pixelInvert);
    EXPECT_EQ(bits[at], 0x00);
    bits[at] = 0xFF;
    editPixel(pixelClear);
    EXPECT_EQ(bits[at], 0x7F);
    for (int i = 0; i < 256 * 8; i++)
        ASSERT_EQ(fontSet.sfb8[0][i], patternByte(0, 8, i));
    for (int i = 0; i < 256 * 8; i++)
        ASSERT_EQ(fontSet.sfb8[1][i], patternByte(1, 8, i));
    resetEverything();
}

} // namespace
