// Glyph work from the keyboard in scripted sessions: what each key redraws, the desktop
// clipboard, finding a typed character, the key help box and the title's readout.
#include "case_names.h"
#include "session.h"

#include "app/app.h"
#include "app/help.h"
#include "edit/glyph.h"
#include "edit/history.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/dialog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

EditorState& st = editorState;

const Input ctrlC = ctrl('C'), ctrlX = ctrl('X'), ctrlV = ctrl('V'), ctrlZ = ctrl('Z');
const Input ctrlShiftC = ctrl('C', modShift), ctrlShiftV = ctrl('V', modShift);
const Input f12 = key(keyCode(scanF12));

std::vector<uint8_t> screen() {
    return {headless::pixels(), headless::pixels() + screenWidth * screenHeight};
}

struct Rect {
    int x1, y1, x2, y2;
    bool has(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    long size() const { return long(x2 - x1 + 1) * (y2 - y1 + 1); }
};
// The grid and table origins of each height.
struct Place {
    int gx, gy, tx, ty;
};
Place place(int h) {
    return h == 8    ? Place{16, 32, 176, 32}
           : h == 14 ? Place{16, 224, 176, 224}
                     : Place{336, 112, 496, 112};
}
// The grid of height h with its row and column labels.
std::vector<Rect> gridWithLabels(int h) {
    const Place p = place(h);
    return {{p.gx, p.gy, p.gx + 127, p.gy + 16 * h - 1},
            {p.gx, p.gy - 8, p.gx + 127, p.gy - 1},
            {p.gx - 8, p.gy, p.gx - 1, p.gy + 16 * h - 1}};
}
std::vector<Rect> tableWithLabels(int h) {
    const Place p = place(h);
    return {{p.tx, p.ty, p.tx + 127, p.ty + 16 * h - 1},
            {p.tx, p.ty - 8, p.tx + 127, p.ty - 1},
            {p.tx - 8, p.ty, p.tx - 1, p.ty + 16 * h - 1}};
}
Rect gridCell(int h, int col, int row) {
    const Place p = place(h);
    const int x = p.gx + 16 * col, y = p.gy + 16 * row;
    return {x, y, x + 15, y + 15};
}
Rect tableCell(int h, int n) {
    const Place p = place(h);
    const int x = p.tx + 8 * (n % 16), y = p.ty + h * (n / 16);
    return {x, y, x + 7, y + h - 1};
}
// Drawn anew, with the mark after the name, by the first change after a save.
const Rect statusRow{120, 0, 639, 7};

// Paints the screen in colour 15, which the editor never draws, and restarts the counts.
void sentinel() {
    setFillMask(solidFill);
    setColor(colourWhite);
    drawRect(rectFilled, 0, 0, screenWidth - 1, screenHeight - 1);
    headless::resetWriteCount();
}

// Every pixel written since the sentinel lies in one of the rectangles.
::testing::AssertionResult writtenOnlyIn(const std::vector<Rect>& allowed) {
    long changed = 0;
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++) {
            if (headless::pixel(x, y) == colourWhite) continue;
            changed++;
            bool ok = false;
            for (const Rect& r : allowed)
                ok |= r.has(x, y);
            if (!ok) return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ")";
        }
    if (changed != headless::distinctWrites())
        return ::testing::AssertionFailure()
               << changed << " pixels changed, " << headless::distinctWrites() << " written";
    return ::testing::AssertionSuccess();
}

class GlyphKeys : public ::testing::Test {
  protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
    // EGA.CPI (437 850 852 853 857 858, heights 16 14 8) on the screen, at this place.
    void open(int cp = 0, int height = 16, int ch = 0x41) {
        ASSERT_TRUE(loadFixture("EGA.CPI"));
        openEditor(false);
        st.curCp = uint16_t(cp);
        st.curHeight = uint16_t(height);
        st.curChar = uint16_t(ch);
        st.pixRow = 9; // a row that a full redraw of the screen would fold to 1
        fullPicture();
        showWindowTitle(); // as after the loop's pass that got here
    }
};

// ---- the transforms and pastes redraw as a pixel edit does

struct KeyCase {
    const char* name;
    Input in;
    GlyphTransform t;
};
const KeyCase keyCases[] = {
    {"Ctrl+Up", key(keyCode(scanCtrlUp)), shiftUp},
    {"Ctrl+Down", key(keyCode(scanCtrlDown)), shiftDown},
    {"Ctrl+Left", key(keyCode(scanCtrlLeft)), shiftLeft},
    {"Ctrl+Right", key(keyCode(scanCtrlRight)), shiftRight},
    {"Ctrl+L", ctrl('L'), flipLeftRight},
    {"Ctrl+T", ctrl('T'), flipTopBottom},
    {"Ctrl+I", ctrl('I'), invertGlyph},
    {"Delete", key(keyCode(scanDel)), clearGlyph},
    {"Ctrl+X", ctrlX, clearGlyph},
};

struct TransformKey : GlyphKeys, ::testing::WithParamInterface<std::tuple<KeyCase, int>> {};

TEST_P(TransformKey, RedrawsTheGridAndTheGlyphsCellOnly) {
    const auto& [c, h] = GetParam();
    open(1, h, 0x9D); // Ø of code page 850
    std::vector<uint8_t> want = glyphOf(1, h, 0x9D);
    transformRows(want.data(), h, c.t);
    for (bool tableMode : {false, true}) {
        SCOPED_TRACE(tableMode ? "table mode" : "grid mode");
        st.tableMode = tableMode;
        fullPicture();
        runSession({c.in});
        EXPECT_EQ(glyphOf(1, h, 0x9D), want);
        EXPECT_EQ(undoableSteps(), 1u);
        EXPECT_TRUE(fontSetModified());
        EXPECT_EQ(diffFromFullRedraw(), "") << "the picture of the state reached";
        runSession({ctrlZ});
    }
    // Done again over a painted screen: only the grid cells whose pixel turned, as a pixel
    // edit repaints its cell, and the glyph's cell of the table are written.
    const std::vector<uint8_t> before = glyphOf(1, h, 0x9D);
    fullPicture();
    sentinel();
    runSession({c.in});
    std::vector<Rect> allowed = {statusRow, tableCell(h, 0x9D)};
    for (int r = 0; r < h; r++)
        for (int col = 0; col < 8; col++)
            if ((before[r] ^ want[r]) & (0x80 >> col)) allowed.push_back(gridCell(h, col, r));
    ASSERT_GT(allowed.size(), 2u);
    EXPECT_TRUE(writtenOnlyIn(allowed));
    EXPECT_EQ(headless::distinctWrites(),
              256 * long(allowed.size() - 2) + 8 * h + statusRow.size());
}

INSTANTIATE_TEST_SUITE_P(Keys, TransformKey,
                         ::testing::Combine(::testing::ValuesIn(keyCases),
                                            ::testing::Values(8, 14, 16)),
                         [](const auto& info) {
                             return testName(std::get<0>(info.param).name) + "_at_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(GlyphKeys, PastesRedrawAsTransformsDoAndAFontPasteItsHeightsViews) {
    open(0, 16, 0x41);
    runSession({ctrlC, key(kTab), key(kRight)}); // on to 0x42 in table mode
    fullPicture();
    sentinel();
    runSession({ctrlV});
    EXPECT_EQ(glyphOf(0, 16, 0x42), glyphOf(0, 16, 0x41));
    std::vector<Rect> allowed = gridWithLabels(16);
    allowed.push_back(tableCell(16, 0x42));
    allowed.push_back(statusRow);
    EXPECT_TRUE(writtenOnlyIn(allowed));
    EXPECT_LT(headless::distinctWrites(), 128 * 256 + 8 * 16) << "only the cells that turned";
    runSession({ctrlZ});
    runSession({ctrlV});
    EXPECT_EQ(diffFromFullRedraw(), "");

    // The font of 16 rows of code page 437 into the 8 rows of code page 850.
    runSession({ctrlShiftC, key(kPgDn), key(kEnd)});
    ASSERT_EQ(st.curCp, 1);
    ASSERT_EQ(st.curHeight, 8);
    fullPicture();
    const std::size_t steps = undoableSteps();
    runSession({ctrlShiftV});
    EXPECT_EQ(undoableSteps(), steps + 1);
    EXPECT_EQ(glyphOf(1, 8, 0x41)[3], glyphOf(0, 16, 0x41)[6]);
    EXPECT_EQ(diffFromFullRedraw(), "");
    runSession({ctrlZ});
    fullPicture();
    sentinel();
    runSession({ctrlShiftV});
    allowed = gridWithLabels(8);
    for (const Rect& r : tableWithLabels(8))
        allowed.push_back(r);
    EXPECT_TRUE(writtenOnlyIn(allowed));
}

TEST_F(GlyphKeys, AnOperationThatChangesNothingDrawsNothing) {
    open(0, 16, 0x20); // blank
    for (const Input& in : {key(keyCode(scanDel)), key(keyCode(scanCtrlUp)), ctrl('L')}) {
        headless::resetWriteCount();
        runSession({in});
        EXPECT_EQ(headless::writeCount(), 0);
    }
    runSession({ctrlV, ctrlShiftV}); // nothing copied
    EXPECT_EQ(headless::writeCount(), 0);
    EXPECT_EQ(undoableSteps(), 0u);
    EXPECT_FALSE(fontSetModified());
}

// ---- the desktop clipboard

TEST_F(GlyphKeys, CopyPutsTheGlyphOnTheDesktopAsText) {
    open(0, 16, 0x41);
    runSession({ctrlC});
    const std::string text = headless::clipboardText();
    const std::vector<uint8_t> glyph = glyphOf(0, 16, 0x41);
    ASSERT_EQ(text.size(), 16u * 9);
    for (int r = 0; r < 16; r++) {
        for (int c = 0; c < 8; c++)
            EXPECT_EQ(text[r * 9 + c], glyph[r] & (0x80 >> c) ? '#' : '.') << r << ", " << c;
        EXPECT_EQ(text[r * 9 + 8], '\n');
    }
    EXPECT_FALSE(fontSetModified()) << "a copy changes nothing";

    // Cut: the text of the glyph cut, and the glyph cleared as one step.
    GlyphCopy cut{16, {}};
    std::memcpy(cut.bits, glyphOf(0, 16, 0x42).data(), 16);
    runSession({key(kTab), key(kRight), ctrlX});
    EXPECT_EQ(headless::clipboardText(), glyphText(cut));
    EXPECT_EQ(glyphOf(0, 16, 0x42), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(undoableSteps(), 1u);
}

TEST_F(GlyphKeys, TheDesktopTextRoundTrip) {
    open(0, 16, 0x41);
    runSession({ctrlC});
    const std::string text = headless::clipboardText();
    const std::vector<uint8_t> glyph = glyphOf(0, 16, 0x41);
    // Another run of the editor, which has copied nothing itself: the text alone carries it.
    resetEverything();
    headless::setClipboardText(text);
    open(3, 16, 0x7A);
    ASSERT_NE(glyphOf(3, 16, 0x7A), glyph);
    runSession({ctrlV});
    EXPECT_EQ(glyphOf(3, 16, 0x7A), glyph);
    EXPECT_EQ(undoableSteps(), 1u);
    EXPECT_EQ(diffFromFullRedraw(), "");
}

struct DesktopCase {
    const char* name;
    std::string text;
    bool readable = true; // false: the desktop has text the editor cannot get
};
std::string rows(int n, const std::string& line) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += line + "\n";
    return s;
}
const DesktopCase malformedTexts[] = {
    {"nine columns", rows(16, "#.......#")},
    {"one row of nine columns", rows(7, "#......#") + "#.......#\n"},
    {"seventeen rows", rows(17, "#......#")},
    {"other characters", "#......#\n#..xx..#\n"},
    {"prose", "Hello, world.\n"},
    {"a zero byte in the middle", rows(4, "#......#") + std::string(1, '\0') + rows(4, "#......#")},
    {"text that cannot be read", "", false},
};

struct NoGlyphOnTheDesktop : GlyphKeys,
                             ::testing::WithParamInterface<std::tuple<DesktopCase, bool>> {};

TEST_P(NoGlyphOnTheDesktop, ChangesNothing) {
    const auto& [c, ownCopy] = GetParam();
    open(0, 16, 0x41);
    if (ownCopy) runSession({ctrlC, key(kTab), key(kRight)});
    if (c.readable)
        headless::setClipboardText(c.text);
    else
        headless::setClipboardUnreadable();
    const std::vector<uint8_t> before = fontOf(0, 16);
    const std::string title = headless::windowTitle();
    headless::resetWriteCount();
    runSession({ctrlV});
    EXPECT_EQ(fontOf(0, 16), before);
    EXPECT_EQ(undoableSteps(), 0u);
    EXPECT_EQ(headless::writeCount(), 0);
    EXPECT_EQ(headless::windowTitle(), title);
}

INSTANTIATE_TEST_SUITE_P(Texts, NoGlyphOnTheDesktop,
                         ::testing::Combine(::testing::ValuesIn(malformedTexts), ::testing::Bool()),
                         [](const auto& info) {
                             return testName(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_after_a_copy" : "");
                         });

TEST_F(GlyphKeys, AnEmptyDesktopClipboardWithNothingCopiedChangesNothing) {
    open(0, 16, 0x41);
    const std::vector<uint8_t> before = fontOf(0, 16);
    headless::resetWriteCount();
    runSession({ctrlV});
    EXPECT_EQ(fontOf(0, 16), before);
    EXPECT_EQ(undoableSteps(), 0u);
    EXPECT_EQ(headless::writeCount(), 0);
}

TEST_F(GlyphKeys, ANewerDesktopGlyphWinsAndMapsItsRows) {
    open(0, 16, 0x41);
    runSession({ctrlC, key(kTab), key(kRight)});
    // Someone copies a glyph of 8 rows: it goes in instead of the editor's own copy.
    const std::string box = "########\n#......#\n#......#\n#......#\n#......#\n#......#\n"
                            "#......#\n########\n";
    headless::setClipboardText(box);
    runSession({ctrlV});
    const std::vector<uint8_t> doubled = {0xFF, 0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81,
                                          0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF, 0xFF};
    EXPECT_EQ(glyphOf(0, 16, 0x42), doubled);
    // It is the copy now, for the next paste too, and a copy of the editor's own ends it.
    runSession({key(kRight), ctrlV});
    EXPECT_EQ(glyphOf(0, 16, 0x43), doubled);
    runSession({key(kLeft), key(kLeft), ctrlC, key(kRight), key(kRight), key(kRight), ctrlV});
    EXPECT_EQ(glyphOf(0, 16, 0x44), glyphOf(0, 16, 0x41));
}

TEST_F(GlyphKeys, TheCopiesOutliveLoadAndNew) {
    open(0, 14, 0x41);
    const std::vector<uint8_t> glyph = glyphOf(0, 14, 0x41);
    runSession({ctrlC, ctrlShiftC});
    headless::setClipboardText(""); // the desktop forgot it; the editor has its own copy
    const std::string other = fixture("EGA2.CPI");
    headless::queueKey(fKey(3));
    headless::queueText(other + "\n");
    runSession({});
    ASSERT_EQ(std::string(fileName), other);
    st.curHeight = 14;
    st.curChar = 0x61;
    runSession({ctrlV});
    EXPECT_EQ(glyphOf(0, 14, 0x61), glyph);

    headless::queueKey(fKey(1));
    headless::queueText("y437 8\n"); // y: the paste may go
    runSession({});
    ASSERT_EQ(std::string(fileName), "new CPI");
    runSession({ctrlV}); // 14 rows into 8, by the rule
    const std::vector<uint8_t> small = glyphOf(0, 8, st.curChar);
    for (int r = 0; r < 8; r++)
        EXPECT_EQ(small[r], glyph[sourceRow(r, 8, 14)]);
    runSession({ctrlShiftV});
    EXPECT_EQ(glyphOf(0, 8, 0x41)[1], glyph[sourceRow(1, 8, 14)]);
}

// ---- finding a typed character

struct FindCase {
    const char* name;
    uint16_t codepage;
    std::string typed; // UTF-8
    int want;          // the character then current; -1: unchanged
};
const FindCase findCases[] = {
    {"O with a stroke in code page 850", 850, "Ø", 0x9D},
    {"O with a stroke is not in code page 437", 437, "Ø", -1},
    {"e acute in code page 437", 437, "é", 0x82},
    {"e acute in code page 850", 850, "é", 0x82},
    {"a letter", 437, "A", 0x41},
    {"a digit", 850, "7", 0x37},
    {"a sign", 437, "~", 0x7E},
    {"a box line", 437, "╬", 0xCE},
};

struct TypedCharacter : GlyphKeys, ::testing::WithParamInterface<std::tuple<FindCase, bool>> {};

TEST_P(TypedCharacter, BecomesCurrent) {
    const auto& [c, tableMode] = GetParam();
    buildFontSet({{c.codepage, {16, 14, 8}}});
    clearHistory();
    openEditor(false);
    st.tableMode = tableMode;
    st.curChar = 0x10;
    fullPicture();
    const EditorState before = st;
    const std::vector<uint8_t> bitmap = fontOf(0, 16);
    headless::resetWriteCount();
    headless::queueText(c.typed);
    EXPECT_EQ(runSession({}), -1);
    EXPECT_EQ(st.curChar, c.want < 0 ? 0x10 : c.want);
    EXPECT_EQ(fontOf(0, 16), bitmap);
    EXPECT_EQ(undoableSteps(), 0u);
    if (c.want < 0) {
        EXPECT_EQ(headless::writeCount(), 0);
        EXPECT_EQ(std::memcmp(&st, &before, offsetof(EditorState, lastKey)), 0);
    }
    EXPECT_EQ(diffFromFullRedraw(), "");
}

INSTANTIATE_TEST_SUITE_P(Typed, TypedCharacter,
                         ::testing::Combine(::testing::ValuesIn(findCases), ::testing::Bool()),
                         [](const auto& info) {
                             return testName(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_in_table_mode" : "_in_grid_mode");
                         });

TEST_F(GlyphKeys, SpaceInTableModeIsNoSearch) {
    buildFontSet({{437, {16, 14, 8}}});
    openEditor(false);
    st.tableMode = 1;
    fullPicture();
    headless::resetWriteCount();
    headless::queueText(" ");
    runSession({});
    EXPECT_EQ(st.curChar, 0x42);
    EXPECT_EQ(headless::writeCount(), 0);
}

TEST_F(GlyphKeys, KeysOfTheTableAndPromptsKeepTheirCharacters) {
    buildFontSet({{437, {16, 14, 8}}});
    openEditor(false);
    st.curChar = 0x42;
    // The keypad's 8 types "8" but is Up: in table mode 16 characters back, not '8'.
    st.tableMode = 1;
    headless::queueKey(keyCode(scanUp, '8'));
    runSession({});
    EXPECT_EQ(st.curChar, 0x32);
    // What is typed at a prompt is the prompt's: "number" takes 999, nothing is found.
    headless::queueKey(fKey(5));
    headless::queueText("999\n");
    runSession({});
    EXPECT_EQ(fontSet.cpeh[0]->codepage, 999);
    EXPECT_EQ(st.curChar, 0x32);
    // A code page the C library has no table for is still ASCII: a letter is found, a
    // character beyond ASCII is not.
    headless::queueText("A");
    runSession({});
    EXPECT_EQ(st.curChar, 0x41);
    headless::queueText("\xC3\xA9");
    runSession({});
    EXPECT_EQ(st.curChar, 0x41);
}

// ---- the key help box

TEST_F(GlyphKeys, TheKeyListFitsTheBox) {
    const std::vector<std::string> lines = keyHelpLines();
    EXPECT_LE(int(lines.size()), listBoxRows);
    for (const std::string& l : lines)
        EXPECT_LE(int(l.size()), listBoxColumns) << l;
}

struct EntryCase {
    const char* name;
    std::string what, text;
    std::vector<std::string> lines;
};
const std::string column22(22, ' ');
const EntryCase entryCases[] = {
    {"one line", "Up", "pixel cursor up", {"  Up                  pixel cursor up"}},
    {"no text", "F12", "", {"  F12"}},
    // 22 + 50 + 1 + 5 is the box's 78 exactly.
    {"a word that ends at the frame stays",
     "Tab",
     std::string(50, 'a') + " bbbbb",
     {"  Tab" + std::string(17, ' ') + std::string(50, 'a') + " bbbbb"}},
    {"a word one past the frame goes down",
     "Tab",
     std::string(50, 'a') + " bbbbbb",
     {"  Tab" + std::string(17, ' ') + std::string(50, 'a'), column22 + "bbbbbb"}},
    {"a line feed breaks the line",
     "status row",
     "code page: next;\n  height: up",
     {"  status row          code page: next;", column22 + "height: up"}},
    {"a long key name pushes the text on",
     "Ctrl+Shift+Alt+PgDown",
     "x",
     {"  Ctrl+Shift+Alt+PgDown x"}},
    {"a word wider than a line is cut at the frame",
     "End",
     std::string(60, 'w'),
     {"  End" + std::string(17, ' ') + std::string(56, 'w'), column22 + "wwww"}},
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

struct Entry : ::testing::TestWithParam<EntryCase> {};

TEST_P(Entry, WrapsWithinTheBox) {
    const EntryCase& c = GetParam();
    const std::vector<std::string> lines = helpEntry(c.what, c.text);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& l : lines)
        EXPECT_LE(int(l.size()), listBoxColumns) << l;
}

INSTANTIATE_TEST_SUITE_P(KeyHelp, Entry, ::testing::ValuesIn(entryCases), caseName);

struct KeyHelp : GlyphKeys, ::testing::WithParamInterface<bool> {
    void openIt() {
        if (GetParam())
            open(2, 16, 0x41);
        else
            openEditor(false);
    }
};

TEST_P(KeyHelp, F12ShowsTheKeyListUntilAnyKey) {
    const std::vector<std::string> lines = keyHelpLines();
    openIt();
    const std::vector<uint8_t> before = screen();
    const EditorState state = st;
    EXPECT_EQ(runSession({f12}), -1); // the script ends while the box waits for a key
    // Each line in the message text's colour, in its row of the box.
    const int top = (screenHeight - (int(lines.size()) + 2) * 8) / 16 * 8;
    for (std::size_t k = 0; k < lines.size(); k++)
        for (std::size_t i = 0; i < lines[k].size(); i++)
            for (int r = 0; r < 8; r++)
                for (int b = 0; b < 8; b++) {
                    const bool set = font8x8[uint8_t(lines[k][i])][r] & (0x80 >> b);
                    const int x = 8 + 8 * int(i) + b, y = top + 8 * int(k + 1) + r;
                    ASSERT_EQ(headless::pixel(x, y), set ? colourLightGrey : colourBlack)
                        << "line " << k << " \"" << lines[k] << "\" character " << i;
                }
    // Any key takes it away and is taken by it: the screen and the state as they were.
    resetEverything();
    openIt();
    runSession({f12, key(keyCode(scanA, 'a'))});
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(std::memcmp(&st, &state, offsetof(EditorState, lastKey)), 0);
}

INSTANTIATE_TEST_SUITE_P(FontSet, KeyHelp, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "with_a_font_set" : "without_a_font_set");
});

// ---- where the editor stands, in the title

struct TitleCase {
    const char* name;
    uint16_t codepage;
    int height, ch;
    bool modified;
    const char* title;
};
const TitleCase titleCases[] = {
    {"the example", 850, 16, 0x82, true, "EGA.CPI* - cp850 8x16 - 0x82 é - VORLA"},
    {"a letter at 8 rows", 437, 8, 0x41, false, "EGA.CPI - cp437 8x08 - 0x41 A - VORLA"},
    {"a control code's picture", 437, 14, 0x01, false, "EGA.CPI - cp437 8x14 - 0x01 ☺ - VORLA"},
    {"O with a stroke where 850 has it", 850, 16, 0x9D, false,
     "EGA.CPI - cp850 8x16 - 0x9D Ø - VORLA"},
    {"the same code in 437", 437, 16, 0x9D, false, "EGA.CPI - cp437 8x16 - 0x9D ¥ - VORLA"},
    {"a space", 437, 16, 0x20, false, "EGA.CPI - cp437 8x16 - 0x20 U+0020 - VORLA"},
    {"no-break space", 437, 16, 0xFF, false, "EGA.CPI - cp437 8x16 - 0xFF U+00A0 - VORLA"},
    {"the nothing at 0", 437, 16, 0x00, false, "EGA.CPI - cp437 8x16 - 0x00 U+0000 - VORLA"},
    {"ASCII in a code page without a table", 999, 16, 0x41, false,
     "EGA.CPI - cp999 8x16 - 0x41 A - VORLA"},
    {"beyond ASCII there", 999, 16, 0x82, false, "EGA.CPI - cp999 8x16 - 0x82 - VORLA"},
};

struct Title : GlyphKeys, ::testing::WithParamInterface<TitleCase> {};

TEST_P(Title, ShowsWhereTheEditorStands) {
    const TitleCase& c = GetParam();
    buildFontSet({{c.codepage, {16, 14, 8}}});
    clearHistory();
    std::snprintf(fileName, sizeof fileName, "/some/folder/EGA.CPI");
    openEditor(false);
    st.curHeight = uint16_t(c.height);
    st.curChar = uint16_t(c.ch);
    showWindowTitle();
    if (c.modified) runSession({key(kSpace)});
    EXPECT_EQ(headless::windowTitle(), c.title);
}

INSTANTIATE_TEST_SUITE_P(Places, Title, ::testing::ValuesIn(titleCases), caseName);

TEST_F(GlyphKeys, TheTitleFollowsTheKeys) {
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    openEditor(false);
    headless::queueKey(kPgDn);
    headless::queueKey(kHome);
    headless::queueText("é");
    runSession({});
    EXPECT_EQ(headless::windowTitle(),
              "EGA.CPI - cp850 8x16 - 0x82 é - é also in 437 852 857 858 - VORLA");
}

} // namespace
