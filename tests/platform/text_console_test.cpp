// The console in graphics mode: output in 8 x 16 cells at the text position, and words read
// from typed keys with echo.
#include <algorithm>
#include <string>

#include "support.h"

using platformtest::cellShows;
using platformtest::Screen;

namespace {

struct Console : Screen {
    std::string readWord(std::size_t size = 256) {
        std::string buf(size, 'X');
        consoleReadWord(buf.data(), size);
        return std::string(buf.c_str());
    }
    // The cells from (row, col) on show these characters.
    ::testing::AssertionResult shows(int row, int col, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); i++)
            if (auto r = cellShows(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]));
                !r)
                return r;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Console, OutputAppearsAtTheTextPosition) {
    setTextPosition(13, 21);
    consoleWrite("Hi!");
    EXPECT_TRUE(shows(13, 21, "Hi!"));
    // Cell (13, 21) begins at pixel (160, 192); nothing left of it or above it was touched.
    EXPECT_EQ(headless::pixel(159, 195), 0);
    EXPECT_EQ(headless::consoleText(), "Hi!");
    EXPECT_EQ(headless::stdoutText(), "");
    consoleWrite("?");
    EXPECT_TRUE(shows(13, 24, "?"));
}

TEST_F(Console, LineFeedAndCarriageReturn) {
    setTextPosition(5, 10);
    consoleWrite("ab\ncd\rX");
    EXPECT_TRUE(shows(5, 10, "ab"));
    EXPECT_TRUE(shows(6, 1, "Xd"));
}

TEST_F(Console, WrapsAfterColumn80) {
    setTextPosition(2, 79);
    consoleWrite("abc");
    EXPECT_TRUE(shows(2, 79, "ab"));
    EXPECT_TRUE(shows(3, 1, "c"));
}

TEST_F(Console, ScrollsAtTheBottom) {
    setTextPosition(1, 1);
    consoleWrite("top");
    setTextPosition(2, 1);
    consoleWrite("second");
    setTextPosition(30, 1);
    consoleWrite("last\nnew");
    EXPECT_TRUE(shows(1, 1, "second"));
    EXPECT_TRUE(shows(29, 1, "last"));
    EXPECT_TRUE(shows(30, 1, "new "));
}

TEST_F(Console, Utf8OutputShowsCodePageGlyphs) {
    setTextPosition(1, 1);
    consoleWrite("caf\xC3\xA9!");
    EXPECT_TRUE(shows(1, 1, "caf\x82!"));
}

TEST_F(Console, ReadsAWordWithEcho) {
    setTextPosition(13, 21);
    headless::queueText("hello\n");
    EXPECT_EQ(readWord(), "hello");
    EXPECT_TRUE(shows(13, 21, "hello"));
    // Enter moved the position to the start of the next line.
    consoleWrite("Z");
    EXPECT_TRUE(shows(14, 1, "Z"));
}

TEST_F(Console, BackspaceEditsTheLine) {
    setTextPosition(13, 21);
    headless::queueText("abX\bc\b\bd\n");
    EXPECT_EQ(readWord(), "ad");
    EXPECT_TRUE(shows(13, 21, "ad  "));
}

TEST_F(Console, BackspaceOnAnEmptyLineLeavesWhatIsLeftOfIt) {
    setTextPosition(13, 21);
    setColor(2);
    moveTo(152, 192);
    drawText("\xB1");
    const std::vector<uint8_t> before(headless::pixels(),
                                      headless::pixels() + screenWidth * screenHeight);
    headless::queueText("\b\b");
    headless::queueText("ok\n");
    EXPECT_EQ(readWord(), "ok");
    for (int y = 192; y < 208; y++)
        for (int x = 152; x < 160; x++)
            EXPECT_EQ(headless::pixel(x, y), before[static_cast<std::size_t>(y) * screenWidth + x]);
    EXPECT_TRUE(shows(13, 21, "ok"));
}

TEST_F(Console, BlankLinesAreSkipped) {
    setTextPosition(13, 21);
    headless::queueText("   \n\t\n\n  437\n");
    EXPECT_EQ(readWord(), "437");
}

TEST_F(Console, WhatFollowsTheWordStaysForTheNextRead) {
    setTextPosition(13, 21);
    headless::queueText("437 16\n");
    EXPECT_EQ(readWord(), "437");
    EXPECT_EQ(headless::pendingKeys(), 0);
    EXPECT_EQ(readWord(), "16"); // no key left: the word was already typed
    // Nothing is left now, so a third read waits for keys.
    EXPECT_THROW(readWord(), headless::ScriptEnd);
}

TEST_F(Console, WordsSplitAcrossLinesAndTabs) {
    setTextPosition(13, 21);
    headless::queueText("one\ttwo\n  three\n");
    EXPECT_EQ(readWord(), "one");
    EXPECT_EQ(readWord(), "two");
    EXPECT_EQ(readWord(), "three");
}

TEST_F(Console, OnlyEnterKeepsWaiting) {
    setTextPosition(13, 21);
    headless::queueText("\n\n");
    EXPECT_THROW(readWord(), headless::ScriptEnd);
}

TEST_F(Console, LongLineWrapsAndBackspaceCrossesBack) {
    setTextPosition(13, 21);
    const std::string first(60, 'a'); // fills columns 21 to 80
    headless::queueText(first + "bc\b\b\bZ\n");
    EXPECT_EQ(readWord(), std::string(59, 'a') + "Z");
    EXPECT_TRUE(shows(13, 80, "Z"));
    EXPECT_TRUE(shows(14, 1, "  "));
}

TEST_F(Console, TypedUtf8KeepsItsBytesAndShowsTheGlyph) {
    setTextPosition(13, 21);
    headless::queueText("caf\xC3\xA9.cpi\n");
    EXPECT_EQ(readWord(), "caf\xC3\xA9.cpi");
    EXPECT_TRUE(shows(13, 21, "caf\x82.cpi"));
    // Backspace takes back the whole character, not one byte of it.
    headless::queueText("\xC3\xA9\b\n");
    headless::queueText("x\n");
    EXPECT_EQ(readWord(), "x");
}

TEST_F(Console, WordLongerThanTheBufferIsCut) {
    setTextPosition(13, 21);
    headless::queueText("abcdefghij\n");
    EXPECT_EQ(readWord(8), "abcdefg");
}

// A word that did not fit is reported, so that a name is never taken for its first bytes. A
// typed line keeps 255 bytes: what runs past them cuts the word it falls in.
struct LongWordCase {
    const char* name;
    std::string typed;
    std::vector<std::pair<std::string, bool>> words; // each read: the word, whether whole
};

void PrintTo(const LongWordCase& c, std::ostream* os) { *os << c.name; }

const std::string w255(255, 'w');

const LongWordCase longWordCases[] = {
    {"255 bytes fit", w255 + "\n", {{w255, true}}},
    {"256 bytes", w255 + "x\n", {{w255, false}}},
    {"300 bytes", w255 + std::string(45, 'x') + "\n", {{w255, false}}},
    {"cut word after whole ones",
     "12 ab " + std::string(249, 'c') + "d\n",
     {{"12", true}, {"ab", true}, {std::string(249, 'c'), false}}},
    {"a blank at the limit ends the word", w255 + " more\n", {{w255, true}}},
    {"taken back after the limit", w255 + "xy\b\n", {{std::string(254, 'w'), true}}},
    {"the next line starts afresh", w255 + "x\nok\n", {{w255, false}, {"ok", true}}},
};

// Each starts on a fresh screen, the console's typed text forgotten too.
struct AWordThatDidNotFit : Console, ::testing::WithParamInterface<LongWordCase> {};

TEST_P(AWordThatDidNotFit, IsReported) {
    const LongWordCase& c = GetParam();
    setTextPosition(13, 21);
    headless::queueText(c.typed);
    for (const auto& [word, whole] : c.words) {
        char buf[256];
        EXPECT_EQ(consoleReadWord(buf, sizeof buf), whole);
        EXPECT_EQ(std::string(buf), word);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, AWordThatDidNotFit, ::testing::ValuesIn(longWordCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A whole line as one answer (a file name): blanks inside it kept, those at its ends dropped,
// and a line cut wherever anything but blanks ran past the limit.
const LongWordCase lineCases[] = {
    {"blanks inside kept, at the ends dropped", "  a b  c  \n", {{"a b  c", true}}},
    {"a line of blanks is skipped", "   \nx y\n", {{"x y", true}}},
    {"255 bytes fit", w255 + "\n", {{w255, true}}},
    {"blanks past the limit are dropped", w255 + "  \n", {{w255, true}}},
    {"a word past the limit cuts the line",
     std::string(251, 'w') + " more\n",
     {{std::string(251, 'w') + " mor", false}}},
    {"taken back after the limit", w255 + "x\b\n", {{std::string(254, 'w'), true}}},
    {"the next line starts afresh", w255 + "x\nok go\n", {{w255, false}, {"ok go", true}}},
};

struct ALine : Console, ::testing::WithParamInterface<LongWordCase> {};

TEST_P(ALine, IsOneAnswer) {
    const LongWordCase& c = GetParam();
    setTextPosition(13, 21);
    headless::queueText(c.typed);
    for (const auto& [line, whole] : c.words) {
        char buf[256];
        EXPECT_EQ(consoleReadLine(buf, sizeof buf, nullptr), whole ? wordWhole : wordCut);
        EXPECT_EQ(std::string(buf), line);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ALine, ::testing::ValuesIn(lineCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), ',', '_');
    return name;
});

TEST_F(Console, AWordCutToTheBufferIsReported) {
    setTextPosition(13, 21);
    headless::queueText("abcdefghij 1234567\n");
    char buf[8];
    EXPECT_FALSE(consoleReadWord(buf, sizeof buf));
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_TRUE(consoleReadWord(buf, sizeof buf));
    EXPECT_STREQ(buf, "1234567");
}

TEST_F(Console, KeysWithoutTextAreIgnoredInALine) {
    setTextPosition(13, 21);
    headless::queueKey(0x4800); // Up
    headless::queueKey(0x3B00); // F1
    headless::queueText("a\n");
    EXPECT_EQ(readWord(), "a");
    EXPECT_TRUE(shows(13, 21, "a "));
}

} // namespace
