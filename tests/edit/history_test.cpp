// The undo history over the model: every kind of step undone and redone gives exactly the
// saved bytes of before and after; refusals are no steps; the bound drops only the oldest.
#include "case_names.h"
#include "support.h"

#include "edit/edit.h"
#include "edit/glyph.h"
#include "edit/history.h"
#include "fileio/commands.h"
#include "fileio/writer.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using HistoryTest = CommandTest;

EditorState& st = editorState;

// A loaded file, as far as the history knows: every glyph its own bytes, nothing to undo.
void loaded(const std::vector<PageSpec>& pages) {
    buildFontSet(pages);
    clearHistory();
}

struct Where {
    uint16_t cp, height, ch;
    bool operator==(const Where&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Where& w) {
    return os << "cp " << w.cp << " height " << w.height << " char " << w.ch;
}
Where now() { return {st.curCp, st.curHeight, st.curChar}; }
void setNow(Where w, uint16_t col = 2, uint16_t row = 2) {
    st.curCp = w.cp;
    st.curHeight = w.height;
    st.curChar = w.ch;
    st.pixCol = col;
    st.pixRow = row;
}

// ---- every kind of step

void threePages() { loaded({{437, {16, 14, 8}}, {850, {8}}, {852, {14, 16}}}); }
void sixteenPages() { loaded(numberedPages(std::vector<std::vector<int>>(16, {16, 14, 8}), 100)); }

// The pixel cursor on a pixel of the current glyph's row that is (is not) set.
void cursorOn(bool set) {
    const uint8_t row = bitmapOf(st.curCp, st.curHeight)[st.curChar * st.curHeight + st.pixRow];
    for (uint16_t col = 0; col < 8; col++)
        if (bool(row & (0x80 >> col)) == set) st.pixCol = col;
}

// A copy of a glyph (a font) elsewhere, leaving the current place as it was.
GlyphCopy glyphAt(Where w) {
    const Where here = now();
    setNow(w);
    const GlyphCopy g = currentGlyph();
    setNow(here);
    return g;
}
FontCopy fontAt(uint16_t cp, uint16_t height) {
    const Where here = now();
    setNow({cp, height, 0});
    FontCopy f = currentFont();
    setNow(here);
    return f;
}

struct StepCase {
    const char* name;
    void (*setup)();
    Where at;       // current when the step is made
    void (*step)(); // one step, by the operation that makes it
    Where undone;   // current after the undo
    Where redone;   // and after the redo
};

const StepCase stepCases[] = {
    {"invert a pixel",
     threePages,
     {2, 16, 0x41},
     [] { editPixel(pixelInvert); },
     {2, 16, 0x41},
     {2, 16, 0x41}},
    {"set a pixel",
     threePages,
     {0, 14, 0xFF},
     [] {
         cursorOn(false);
         editPixel(pixelSet);
     },
     {0, 14, 0xFF},
     {0, 14, 0xFF}},
    {"clear a pixel",
     threePages,
     {0, 8, 0x00},
     [] {
         cursorOn(true);
         editPixel(pixelClear);
     },
     {0, 8, 0x00},
     {0, 8, 0x00}},
    {"new font",
     threePages,
     {1, 8, 0x42},
     [] { ASSERT_EQ(addFont(16), 0); },
     {1, 8, 0x42},
     {1, 8, 0x42}},
    {"delete the first of three fonts",
     threePages,
     {0, 16, 0x42},
     [] { ASSERT_EQ(deleteFont(), 0); },
     {0, 16, 0x42},
     {0, 8, 0x42}},
    {"delete the last of three fonts",
     threePages,
     {0, 8, 0x10},
     [] { ASSERT_EQ(deleteFont(), 0); },
     {0, 8, 0x10},
     {0, 14, 0x10}},
    {"new code page with every height",
     threePages,
     {1, 8, 0x42},
     [] { ASSERT_EQ(addCodePage(866, 0), 0); },
     {1, 8, 0x42},
     {3, 8, 0x42}},
    {"new code page of another height",
     threePages,
     {0, 14, 0x42},
     [] { ASSERT_EQ(addCodePage(866, 16), 0); },
     {0, 14, 0x42},
     {3, 16, 0x42}},
    {"delete a middle code page",
     threePages,
     {1, 8, 0x42},
     [] { ASSERT_EQ(deleteCodePage(), 0); },
     {1, 8, 0x42},
     {1, 14, 0x42}},
    {"delete the last code page",
     threePages,
     {2, 14, 0x42},
     [] { ASSERT_EQ(deleteCodePage(), 0); },
     {2, 14, 0x42},
     {0, 14, 0x42}},
    {"delete the first code page",
     threePages,
     {0, 16, 0x42},
     [] { ASSERT_EQ(deleteCodePage(), 0); },
     {0, 16, 0x42},
     {0, 8, 0x42}},
    {"renumber",
     threePages,
     {1, 8, 0x42},
     [] {
         headless::queueText("999\n");
         ASSERT_EQ(renumberCodePage(), 0);
     },
     {1, 8, 0x42},
     {1, 8, 0x42}},
    {"delete code page 7 of the largest set",
     sixteenPages,
     {7, 14, 0x80},
     [] { ASSERT_EQ(deleteCodePage(), 0); },
     {7, 14, 0x80},
     {7, 14, 0x80}},
    {"a pixel in the last code page of the largest set",
     sixteenPages,
     {15, 16, 0xFE},
     [] { editPixel(pixelInvert); },
     {15, 16, 0xFE},
     {15, 16, 0xFE}},
    {"paste a glyph of 16 rows into 8",
     threePages,
     {0, 8, 0x41},
     [] {
         pasteGlyph(glyphAt({0, 16, 0x30}));
     },
     {0, 8, 0x41},
     {0, 8, 0x41}},
    {"paste a glyph of 14 rows into 16 of another code page",
     threePages,
     {2, 16, 0x41},
     [] {
         pasteGlyph(glyphAt({0, 14, 0x80}));
     },
     {2, 16, 0x41},
     {2, 16, 0x41}},
    {"cut", threePages, {0, 14, 0x61}, cmdCutGlyph, {0, 14, 0x61}, {0, 14, 0x61}},
    {"shift up", threePages, {0, 16, 0x61}, cmdShiftGlyphUp, {0, 16, 0x61}, {0, 16, 0x61}},
    {"shift down", threePages, {0, 8, 0x61}, cmdShiftGlyphDown, {0, 8, 0x61}, {0, 8, 0x61}},
    {"shift left", threePages, {0, 14, 0x61}, cmdShiftGlyphLeft, {0, 14, 0x61}, {0, 14, 0x61}},
    {"shift right", threePages, {1, 8, 0x61}, cmdShiftGlyphRight, {1, 8, 0x61}, {1, 8, 0x61}},
    {"flip left to right",
     threePages,
     {2, 16, 0x62},
     cmdFlipLeftRight,
     {2, 16, 0x62},
     {2, 16, 0x62}},
    {"flip top to bottom",
     threePages,
     {2, 14, 0x62},
     cmdFlipTopBottom,
     {2, 14, 0x62},
     {2, 14, 0x62}},
    {"invert a glyph", threePages, {0, 8, 0xFF}, cmdInvertGlyph, {0, 8, 0xFF}, {0, 8, 0xFF}},
    {"clear a glyph", threePages, {0, 16, 0x00}, cmdClearGlyph, {0, 16, 0x00}, {0, 16, 0x00}},
    {"paste a font of 16 rows into 8 of another code page",
     threePages,
     {1, 8, 0x41},
     [] { pasteFont(fontAt(0, 16)); },
     {1, 8, 0x41},
     {1, 8, 0x41}},
    {"paste a font into the last code page of the largest set",
     sixteenPages,
     {15, 14, 0x41},
     [] { pasteFont(fontAt(3, 14)); },
     {15, 14, 0x41},
     {15, 14, 0x41}},
};

class Steps : public HistoryTest, public ::testing::WithParamInterface<StepCase> {
  protected:
    std::vector<uint8_t> saved(const char* name) {
        const fs::path path = tempDir() / name;
        EXPECT_EQ(saveFontFileTo(path.c_str()), 0) << message;
        return readBytes(path);
    }
};

TEST_P(Steps, UndoAndRedoGiveTheSavedBytesOfBeforeAndAfter) {
    const StepCase& c = GetParam();
    c.setup();
    setNow(c.at);
    const std::vector<uint8_t> before = saved("before.cpi");
    c.step();
    layoutOffsets(); // as the command does after it
    ASSERT_EQ(undoableSteps(), 1u);
    EXPECT_TRUE(fontSetModified());
    const std::vector<uint8_t> after = saved("after.cpi");
    ASSERT_NE(before, after) << "the step changed nothing";

    setNow({0, firstHeight(0), 0x20}); // the user has moved on since
    ASSERT_TRUE(undoStep());
    EXPECT_EQ(saved("undone.cpi"), before);
    EXPECT_EQ(now(), c.undone);
    EXPECT_FALSE(fontSetModified()) << "back to the state the file holds";
    EXPECT_EQ(undoableSteps(), 0u);
    EXPECT_EQ(redoableSteps(), 1u);

    setNow({0, firstHeight(0), 0x20});
    ASSERT_TRUE(redoStep());
    EXPECT_EQ(saved("redone.cpi"), after);
    EXPECT_EQ(now(), c.redone);
    EXPECT_TRUE(fontSetModified());

    // Both ways again: what went to the history and back comes out the same once more.
    ASSERT_TRUE(undoStep());
    EXPECT_EQ(saved("undone2.cpi"), before);
    ASSERT_TRUE(redoStep());
    EXPECT_EQ(saved("redone2.cpi"), after);
    EXPECT_FALSE(redoStep());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Steps, ::testing::ValuesIn(stepCases), caseName);

TEST_F(HistoryTest, StepsUndoInTheOrderTheyWereMade) {
    threePages();
    std::vector<std::vector<uint8_t>> states;
    const auto save = [&] {
        const fs::path path = tempDir() / "state.cpi";
        EXPECT_EQ(saveFontFileTo(path.c_str()), 0);
        states.push_back(readBytes(path));
    };
    save();
    setNow({0, 16, 0x41});
    editPixel(pixelInvert);
    save();
    ASSERT_EQ(deleteFont(), 0); // 16 goes, 14 and 8 stay
    layoutOffsets();
    st.curHeight = 8;
    save();
    ASSERT_EQ(addFont(16), 0); // a blank 16 in the last slot
    layoutOffsets();
    save();
    st.curCp = 1;
    ASSERT_EQ(deleteCodePage(), 0);
    layoutOffsets();
    save();
    ASSERT_EQ(undoableSteps(), 4u);
    for (int i = 3; i >= 0; i--) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(undoStep());
        const fs::path path = tempDir() / "state.cpi";
        ASSERT_EQ(saveFontFileTo(path.c_str()), 0);
        EXPECT_EQ(readBytes(path), states[i]);
    }
    EXPECT_FALSE(undoStep());
    for (int i = 1; i <= 4; i++) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(redoStep());
        const fs::path path = tempDir() / "state.cpi";
        ASSERT_EQ(saveFontFileTo(path.c_str()), 0);
        EXPECT_EQ(readBytes(path), states[i]);
    }
}

TEST_F(HistoryTest, ANewStepEndsWhatCouldBeRedone) {
    threePages();
    setNow({0, 8, 0x41});
    editPixel(pixelInvert);
    ASSERT_EQ(addCodePage(866, 0), 0);
    ASSERT_TRUE(undoStep());
    ASSERT_EQ(redoableSteps(), 1u);
    const long held = liveAllocations(); // the code page waits in the history to be redone
    st.pixCol = 5;
    editPixel(pixelInvert);
    EXPECT_EQ(redoableSteps(), 0u);
    EXPECT_EQ(undoableSteps(), 2u);
    EXPECT_EQ(liveAllocations(), held - 8) << "the code page's eight blocks are released";
    EXPECT_FALSE(redoStep());
}

// ---- a refused command, or one that changes nothing, is no step

struct RefusedCase {
    const char* name;
    void (*setup)();
    int16_t (*attempt)(); // current: code page 0 at its first height
    int16_t result;
};

void oneFontPage() { loaded({{437, {14}}}); }
void fullPage() { loaded({{437, {16, 14, 8}}}); }

const RefusedCase refusedCases[] = {
    {"last font", oneFontPage, [] { return deleteFont(); }, 315},
    {"last code page", oneFontPage, [] { return deleteCodePage(); }, 317},
    {"height already there", fullPage, [] { return addFont(16); }, 313},
    {"three fonts", fullPage, [] { return askNewFont(); }, 309},
    {"wrong height", oneFontPage, [] { return addFont(12); }, 310},
    {"number taken", threePages,
     [] {
         headless::queueText("437\n");
         st.curCp = 1;
         return renumberCodePage();
     },
     314},
    {"its own number", threePages,
     [] {
         headless::queueText("850\n");
         st.curCp = 1;
         return renumberCodePage();
     },
     0},
    {"sixteen code pages", sixteenPages,
     [] {
         headless::queueText("999 8\n");
         return askNewCodePage();
     },
     305},
    {"set a pixel that is set", fullPage,
     [] {
         editPixel(pixelSet);
         clearHistory(); // as loaded with that pixel set
         editPixel(pixelSet);
         return int16_t{0};
     },
     0},
    {"no memory for a font", oneFontPage,
     [] {
         failAllocationAt(2); // its bitmap
         return addFont(8);
     },
     316},
    {"no memory for a code page", oneFontPage,
     [] {
         failAllocationAt(4); // the bitmap of its first font
         return addCodePage(866, 0);
     },
     316},
};

TEST_F(HistoryTest, ARefusedCommandOrOneThatChangesNothingIsNoStep) {
    for (const RefusedCase& c : refusedCases) {
        SCOPED_TRACE(c.name);
        clearHistory();
        freeFontSet(freeEverything, 0, 0);
        clearFontSet();
        c.setup();
        setNow({0, firstHeight(0), 0x41});
        EXPECT_EQ(c.attempt(), c.result) << message;
        failAllocationAt(0);
        EXPECT_EQ(undoableSteps(), 0u);
        EXPECT_FALSE(fontSetModified());
    }
}

// ---- new and load start afresh

TEST_F(HistoryTest, NewAndLoadEmptyTheHistorySaveKeepsIt) {
    threePages();
    setNow({0, 8, 0x41});
    editPixel(pixelInvert);
    ASSERT_EQ(addCodePage(866, 8), 0);
    layoutOffsets();
    const fs::path path = tempDir() / "kept.cpi";
    headless::queueText(path.string() + "\n");
    cmdSave();
    EXPECT_EQ(undoableSteps(), 2u) << "save keeps the history";
    EXPECT_FALSE(fontSetModified());

    ASSERT_TRUE(undoStep());
    EXPECT_TRUE(fontSetModified());
    headless::queueText("y" + path.string() + "\n"); // y: the undone change may go
    cmdLoad();
    ASSERT_EQ(lastError, 0) << message;
    EXPECT_EQ(undoableSteps() + redoableSteps(), 0u);
    EXPECT_FALSE(fontSetModified());

    editPixel(pixelInvert);
    ASSERT_TRUE(fontSetModified());
    headless::queueText("y437 16\n");
    cmdNew();
    ASSERT_EQ(lastError, 0) << message;
    EXPECT_EQ(undoableSteps() + redoableSteps(), 0u);
    EXPECT_FALSE(fontSetModified());
    EXPECT_FALSE(undoStep());
}

// ---- the bound

// Bounds set lower hold from the next change on, the step bound and the byte bound alike, and
// dropped steps stay dropped when they are raised again.
TEST_F(HistoryTest, BoundsHoldFromTheNextChange) {
    threePages();
    const auto invert = [](uint16_t col) {
        setNow({0, 8, 0x41}, col, 0);
        editPixel(pixelInvert);
    };
    invert(0);
    invert(1);
    setHistoryLimits(1, historyByteLimit);
    EXPECT_EQ(undoableSteps(), 2u);
    invert(2);
    EXPECT_EQ(undoableSteps(), 1u);
    const std::size_t oneStep = historyBytes();
    setHistoryLimits(historyStepLimit, oneStep);
    invert(3);
    EXPECT_EQ(undoableSteps(), 1u);
    setHistoryLimits(historyStepLimit, historyByteLimit);
    invert(4);
    EXPECT_EQ(undoableSteps(), 2u);
    // What is left to undo is the newest two, pixels 4 and 3; 0 to 2 stay inverted.
    EXPECT_TRUE(undoStep() && undoStep());
    EXPECT_FALSE(undoStep());
    EXPECT_EQ(glyphOf(0, 8, 0x41)[0] ^ patternByte(0, 8, 0x41 * 8), 0xE0);
}

TEST_F(HistoryTest, TheStepBoundDropsTheOldestStepsOnly) {
    loaded({{437, {16}}});
    constexpr int extra = 5;
    const int total = int(historyStepLimit) + extra;
    std::vector<uint8_t> afterExtra;
    for (int i = 0; i < total; i++) {
        // Each step inverts a pixel of its own.
        setNow({0, 16, uint16_t(i / 128)}, uint16_t(i % 8), uint16_t(i / 8 % 16));
        editPixel(pixelInvert);
        if (i == extra - 1) {
            const fs::path path = tempDir() / "extra.cpi";
            ASSERT_EQ(saveFontFileTo(path.c_str()), 0);
            afterExtra = readBytes(path);
        }
    }
    const fs::path last = tempDir() / "last.cpi";
    ASSERT_EQ(saveFontFileTo(last.c_str()), 0);
    const std::vector<uint8_t> atEnd = readBytes(last);
    EXPECT_EQ(undoableSteps(), historyStepLimit);
    int undone = 0;
    while (undoStep())
        undone++;
    EXPECT_EQ(undone, int(historyStepLimit));
    const fs::path path = tempDir() / "oldest.cpi";
    ASSERT_EQ(saveFontFileTo(path.c_str()), 0);
    EXPECT_EQ(readBytes(path), afterExtra) << "exactly the oldest steps went";
    EXPECT_TRUE(fontSetModified()) << "the loaded state cannot be reached again";
    int redone = 0;
    while (redoStep())
        redone++;
    EXPECT_EQ(redone, int(historyStepLimit));
    ASSERT_EQ(saveFontFileTo(path.c_str()), 0);
    EXPECT_EQ(readBytes(path), atEnd);
}

TEST_F(HistoryTest, TheByteBoundDropsTheOldestStepsOnly) {
    loaded({{100, {16, 14, 8}}, {101, {16, 14, 8}}, {102, {16, 14, 8}}, {103, {16, 14, 8}}});
    const long live = liveAllocations();
    std::vector<std::vector<uint16_t>> numbers = {codepageNumbers()};
    std::size_t oneStep = 0;
    for (int i = 0; i < 3; i++) {
        st.curCp = 0;
        st.curHeight = 8;
        ASSERT_EQ(deleteCodePage(), 0);
        layoutOffsets();
        numbers.push_back(codepageNumbers());
        // Room for two removed code pages, not for three.
        if (i == 0) {
            oneStep = historyBytes();
            setHistoryLimits(historyStepLimit, 2 * oneStep + oneStep / 2);
        }
    }
    EXPECT_EQ(undoableSteps(), 2u);
    EXPECT_LE(historyBytes(), 2 * oneStep + oneStep / 2);
    setHistoryLimits(historyStepLimit, historyByteLimit);
    // A code page of three fonts is eight blocks; the oldest step's went with it.
    EXPECT_EQ(liveAllocations(), live - 8);
    ASSERT_TRUE(undoStep());
    EXPECT_EQ(codepageNumbers(), numbers[2]);
    ASSERT_TRUE(undoStep());
    EXPECT_EQ(codepageNumbers(), numbers[1]);
    EXPECT_FALSE(undoStep());
    ASSERT_TRUE(redoStep());
    ASSERT_TRUE(redoStep());
    EXPECT_EQ(codepageNumbers(), numbers[3]);
}

} // namespace
