// Each command driven as the user drives it: typed answers, message boxes, the screen after.
#include "case_names.h"
#include "support.h"

#include "edit/edit.h"
#include "fileio/commands.h"
#include "fileio/writer.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/dialog.h"
#include "screen/views.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using SessionTest = CommandTest;

constexpr uint16_t escKey = 0x011B;

std::vector<uint8_t> region(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> out;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            out.push_back(headless::pixel(x, y));
    return out;
}

// Runs a command on the queued input; it must use all of it and come back.
void run(void (*command)()) {
    ASSERT_NO_THROW(command());
    EXPECT_EQ(headless::pendingKeys(), 0) << "input left over";
}

// ---- what is on the screen while a command waits for the user

struct WaitingCase {
    const char* name;
    void (*setup)();
    void (*command)();
    const char* label;
    int labelX;
    uint16_t colour;
    uint16_t style;
    const char* title;
};

void openSet() { buildFontSet({{437, {16, 14, 8}}}); }
void oneFontSet() {
    buildFontSet({{437, {14}}});
    editorState.curHeight = 14;
}
void fullSet() { buildFontSet({{437, {16, 14, 8}}, {850, {8}}}); }
void sixteenPages() {
    buildFontSet({{100, {8}}});
    for (uint16_t n = 101; n < 116; n++)
        addCodePage(n, 8);
    layoutOffsets();
}
void noSet() {}

void PrintTo(const WaitingCase& c, std::ostream* os) { *os << c.name; }

const WaitingCase waitingCases[] = {
    {"new", noSet, cmdNew, "new", 16, 2, 0, "First codepage number:"},
    {"save", openSet, cmdSave, "save", 72, 2, 0, "Filename"},
    {"load", openSet, cmdLoad, "load", 136, 2, 0, "Filename"},
    {"use", openSet, cmdUse, "save            use", 72, 2, 0, "Filename"},
    {"number", openSet, cmdNumber, "number", 256, 2, 0, "Codepage number"},
    {"newF", fullSet, cmdNewF, "newF", 336, 6, 1, "Font not created"},
    {"newF asks", oneFontSet, cmdNewF, "newF", 336, 2, 0, "Font height(8,14,16)"},
    {"newCP", openSet, cmdNewCP, "newCP", 400, 2, 0, "Codepage number:"},
    {"newCP full", sixteenPages, cmdNewCP, "newCP", 400, 6, 1, "Codepage not created"},
    {"delF", oneFontSet, cmdDelF, "delF", 472, 6, 1, "Font not deleted"},
    {"delCP", openSet, cmdDelCP, "delCP", 536, 6, 1, "Codepage not deleted"},
};

class WaitingCommand : public SessionTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingCommand, MarksItsLabelAndShowsItsDialog) {
    const WaitingCase& c = GetParam();
    c.setup();
    redrawScreen();
    // With nothing typed the command stops at its first question.
    EXPECT_THROW(c.command(), headless::ScriptEnd);
    // Each word of the label covers the same word of the menu bar; blanks leave it be.
    const std::string label = c.label;
    for (std::size_t at = 0; at < label.size();) {
        const std::size_t end = std::min(label.find(' ', at), label.size());
        const int x1 = c.labelX + 8 * static_cast<int>(at);
        const int x2 = c.labelX + 8 * static_cast<int>(end) - 1;
        EXPECT_GT(countColour(x1, 472, x2, 479, 4), 0) << "no red label at " << x1;
        EXPECT_EQ(countColour(x1, 472, x2, 479, 2), 0) << "label not over its menu word at " << x1;
        at = label.find_first_not_of(' ', end);
        if (at == std::string::npos) break;
    }
    const std::vector<uint8_t> shown = region(152, 184, 487, 215);
    drawDialog(c.colour, c.style, c.title);
    // The console line of the box may hold a message; the frame rows must match.
    EXPECT_EQ(region(152, 184, 487, 191),
              std::vector<uint8_t>(shown.begin(), shown.begin() + 336 * 8));
    EXPECT_EQ(region(152, 208, 487, 215), std::vector<uint8_t>(shown.end() - 336 * 8, shown.end()));
}

INSTANTIATE_TEST_SUITE_P(Commands, WaitingCommand, ::testing::ValuesIn(waitingCases), caseName);

// ---- new

struct NewCase {
    const char* name;
    const char* typed;
    long failAt;
    bool opened;
    uint16_t curHeight;
    std::vector<uint16_t> numbers;
    std::vector<int> slots;
    const char* shown; // the console text of the message boxes
};

void PrintTo(const NewCase& c, std::ostream* os) { *os << c.name; }

const NewCase newCases[] = {
    {"h16", "437 16\n", 0, true, 16, {437}, {16}, ""},
    {"all_on_the_next_line", "437\nall\n", 0, true, 8, {437}, {16, 14, 8}, ""},
    {"leading_blanks", "  850 14\n", 0, true, 14, {850}, {14}, ""},
    {"number_past_65535", "65536 8x\n", 0, true, 8, {0}, {8}, ""},
    {"wrong_height_then_again",
     "437 12\ny850 16\n",
     0,
     true,
     16,
     {850},
     {16},
     "310:Wrong height (12)\n"},
    {"wrong_height_given_up", "437 12\nn", 0, false, 14, {}, {}, "310:Wrong height (12)\n"},
    {"other_keys_then_given_up", "1 -8\nx\rN", 0, false, 14, {}, {}, "310:Wrong height (65528)\n"},
    {"wrong_twice_given_up",
     "1 12\ny1 13\nn",
     0,
     false,
     14,
     {},
     {},
     "310:Wrong height (12)\n310:Wrong height (13)\n"},
    {"no_memory_given_up", "437 all\nn", 1, false, 14, {}, {}, "316:Not enough memory for FFH\n"},
    {"no_memory_then_again",
     "437 all\ny437 all\n",
     10,
     true,
     8,
     {437},
     {16, 14, 8},
     "316:Not enough memory for SFB8[0]\n"},
};

class NewCommand : public SessionTest, public ::testing::WithParamInterface<NewCase> {};

TEST_P(NewCommand, AsksUntilItBuildsOrTheUserGivesUp) {
    const NewCase& c = GetParam();
    // An edited font set is open: "new" drops it without asking, whatever follows.
    buildFontSet({{1, {14}}, {2, {14}}});
    fontSet.sfb14[0][0] = 0xFF;
    editorState.curCp = 1;
    editorState.curHeight = 14;
    std::strcpy(fileName, "old.cpi");
    headless::queueText(c.typed);
    failAllocationAt(c.failAt);
    run(cmdNew);
    failAllocationAt(0);
    EXPECT_EQ(headless::consoleText(), c.shown);
    EXPECT_EQ(editorState.fileOpen, c.opened);
    EXPECT_EQ(editorState.curHeight, c.curHeight);
    EXPECT_EQ(lastError != 0, !c.opened);
    EXPECT_EQ(codepageNumbers(), c.numbers);
    if (c.opened) {
        EXPECT_STREQ(fileName, "new CPI");
        EXPECT_EQ(editorState.curCp, 0);
        EXPECT_EQ(slotHeights(0), c.slots);
        EXPECT_EQ(liveAllocations(), 2 + 2 + 2 * static_cast<long>(c.slots.size()));
    } else {
        EXPECT_STREQ(fileName, "old.cpi");
        EXPECT_EQ(editorState.curCp, 1);
        EXPECT_EQ(fontSet.fih, nullptr);
        EXPECT_EQ(liveAllocations(), 0);
    }
    EXPECT_TRUE(screenIsRedrawn(fullRedraw));
}

INSTANTIATE_TEST_SUITE_P(Typed, NewCommand, ::testing::ValuesIn(newCases), caseName);

// ---- newCP

struct NewCpCase {
    const char* name;
    const char* typed;
    bool sixteen;
    long failAt;
    uint16_t curCp;
    uint16_t curHeight;
    std::vector<uint16_t> numbers;
    const char* shown;
};

void PrintTo(const NewCpCase& c, std::ostream* os) { *os << c.name; }

const NewCpCase newCpCases[] = {
    {"h14", "852 14\n", false, 0, 2, 14, {437, 850, 852}, ""},
    {"all", "852 all\n", false, 0, 2, 8, {437, 850, 852}, ""},
    {"height_on_the_next_line", "5\n16\n", false, 0, 2, 16, {437, 850, 5}, ""},
    {"used_number", "850 16\n\x1b", false, 0, 0, 8, {437, 850}, "314:cp850 already in CPEH[1]\n"},
    {"wrong_height", "852 15\n\x1b", false, 0, 0, 8, {437, 850}, "310:Wrong height (15)\n"},
    {"no_memory_for_CPEH",
     "852 all\n ",
     false,
     1,
     0,
     8,
     {437, 850},
     "316:Not enough memory for CPEH[2]\n"},
    {"no_memory_for_SFB14",
     "852 all\n ",
     false,
     6,
     0,
     8,
     {437, 850},
     "316:Not enough memory for SFB14[2]\n"},
    {"sixteen_already", "\x1b", true, 0, 0, 8, {}, "305:Already 16 codepages in CPI\n"},
};

class NewCodePageCommand : public SessionTest, public ::testing::WithParamInterface<NewCpCase> {};

TEST_P(NewCodePageCommand, BecomesCurrentOrIsRefused) {
    const NewCpCase& c = GetParam();
    if (c.sixteen) {
        sixteenPages();
    } else {
        buildFontSet({{437, {8}}, {850, {16, 14, 8}}});
    }
    editorState.curHeight = 8;
    std::vector<uint16_t> numbers = c.sixteen ? codepageNumbers() : c.numbers;
    const long live = liveAllocations();
    headless::queueText(c.typed);
    failAllocationAt(c.failAt);
    run(cmdNewCP);
    failAllocationAt(0);
    EXPECT_EQ(headless::consoleText(), c.shown);
    EXPECT_EQ(editorState.curCp, c.curCp);
    EXPECT_EQ(editorState.curHeight, c.curHeight);
    EXPECT_EQ(codepageNumbers(), numbers);
    if (*c.shown) {
        EXPECT_EQ(liveAllocations(), live);
    }
    // The offsets are those of the tables as they now stand.
    std::vector<uint32_t> offsets;
    for (int i = 0; i < fontSet.fih->numCodepages; i++) {
        offsets.push_back(uint32_t{fontSet.cpeh[i]->cpihOffset});
        offsets.push_back(uint32_t{fontSet.cpeh[i]->nextCpehOffset});
    }
    layoutOffsets();
    for (int i = 0; i < fontSet.fih->numCodepages; i++) {
        EXPECT_EQ(offsets[2 * i], uint32_t{fontSet.cpeh[i]->cpihOffset});
        EXPECT_EQ(offsets[2 * i + 1], uint32_t{fontSet.cpeh[i]->nextCpehOffset});
    }
    EXPECT_TRUE(screenIsRedrawn(partialRedraw));
}

INSTANTIATE_TEST_SUITE_P(Typed, NewCodePageCommand, ::testing::ValuesIn(newCpCases), caseName);

// ---- delCP

struct DelCpCase {
    const char* name;
    bool single;
    uint16_t curCp;
    uint16_t curHeight;
    uint16_t curCpAfter;
    uint16_t curHeightAfter;
    std::vector<uint16_t> numbers;
    const char* shown;
};

void PrintTo(const DelCpCase& c, std::ostream* os) { *os << c.name; }

const DelCpCase delCpCases[] = {
    {"middle", false, 1, 14, 1, 16, {437, 852}, ""},
    {"last", false, 2, 16, 0, 16, {437, 850}, ""},
    {"first", false, 0, 8, 0, 14, {850, 852}, ""},
    {"the_only_one", true, 0, 16, 0, 16, {437}, "317:Last codepage\n"},
};

class DeleteCodePageCommand : public SessionTest,
                              public ::testing::WithParamInterface<DelCpCase> {};

TEST_P(DeleteCodePageCommand, MovesTheSelection) {
    const DelCpCase& c = GetParam();
    if (c.single)
        buildFontSet({{437, {8, 16}}});
    else
        buildFontSet({{437, {8, 16}}, {850, {14}}, {852, {16}}});
    editorState.curCp = c.curCp;
    editorState.curHeight = c.curHeight;
    if (*c.shown) headless::queueKey(escKey);
    run(cmdDelCP);
    EXPECT_EQ(headless::consoleText(), c.shown);
    EXPECT_EQ(codepageNumbers(), c.numbers);
    EXPECT_EQ(editorState.curCp, c.curCpAfter);
    EXPECT_EQ(editorState.curHeight, c.curHeightAfter);
    EXPECT_TRUE(screenIsRedrawn(partialRedraw));
}

INSTANTIATE_TEST_SUITE_P(Current, DeleteCodePageCommand, ::testing::ValuesIn(delCpCases), caseName);

// ---- newF and delF

struct FontCmdCase {
    const char* name;
    void (*command)();
    std::vector<int> fonts;
    uint16_t curHeight;
    const char* typed;
    std::vector<int> slotsAfter;
    uint16_t curHeightAfter;
    const char* shown;
};

void PrintTo(const FontCmdCase& c, std::ostream* os) { *os << c.name; }

const FontCmdCase fontCmdCases[] = {
    {"newF 16", cmdNewF, {8}, 8, "16\n", {8, 16}, 8, ""},
    {"newF 14", cmdNewF, {8, 16}, 16, "14\n", {8, 16, 14}, 16, ""},
    {"newF 8 twice", cmdNewF, {8}, 8, "8\n ", {8}, 8, "313:Height 8 already in cp850\n"},
    {"newF all", cmdNewF, {8}, 8, "all\n\r", {8}, 8, "310:Wrong height (0)\n"},
    {"newF full",
     cmdNewF,
     {16, 14, 8},
     8,
     "\x1b",
     {16, 14, 8},
     8,
     "309:Already 3 fonts in CPIH[1]\n"},
    {"delF 16", cmdDelF, {16, 14, 8}, 16, "", {14, 8}, 8, ""},
    {"delF 8", cmdDelF, {16, 14, 8}, 8, "", {16, 14}, 14, ""},
    {"delF 14", cmdDelF, {16, 14, 8}, 14, "", {16, 8}, 16, ""},
    {"delF 8 of 16 8", cmdDelF, {16, 8}, 8, "", {16}, 16, ""},
    {"delF last", cmdDelF, {14}, 14, "\x1b", {14}, 14, "315:Last font in CPIH[1]\n"},
};

class FontCommand : public SessionTest, public ::testing::WithParamInterface<FontCmdCase> {};

TEST_P(FontCommand, ChangesTheCurrentCodePage) {
    const FontCmdCase& c = GetParam();
    buildFontSet({{437, {8}}, {850, c.fonts}});
    editorState.curCp = 1;
    editorState.curHeight = c.curHeight;
    headless::queueText(c.typed);
    run(c.command);
    EXPECT_EQ(headless::consoleText(), c.shown);
    EXPECT_EQ(lastError != 0, *c.shown != 0);
    EXPECT_EQ(slotHeights(1), c.slotsAfter);
    EXPECT_EQ(editorState.curCp, 1);
    EXPECT_EQ(editorState.curHeight, c.curHeightAfter);
    EXPECT_EQ(fontSet.cpih[1]->fontsSize, [&] {
        unsigned size = 0;
        for (int h : c.slotsAfter)
            size += 6 + 256 * h;
        return size;
    }());
    EXPECT_TRUE(screenIsRedrawn(c.command == cmdNewF ? fullRedraw : partialRedraw));
}

INSTANTIATE_TEST_SUITE_P(Commands, FontCommand, ::testing::ValuesIn(fontCmdCases), caseName);

// ---- number

struct NumberCase {
    const char* name;
    const char* typed;
    std::vector<uint16_t> numbers;
    const char* shown;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

const NumberCase numberCases[] = {
    {"new_number", "852\n", {437, 852}, ""},
    {"its_own_number", "850\n", {437, 850}, ""},
    {"used_number", "437\n\x1b", {437, 850}, "314:cp437 already in CPEH[0]\n"},
};

class NumberCommand : public SessionTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberCommand, ShowsARefusalOnly) {
    const NumberCase& c = GetParam();
    buildFontSet({{437, {8}}, {850, {8}}});
    editorState.curCp = 1;
    const FontSet before = fontSet;
    headless::queueText(c.typed);
    run(cmdNumber);
    EXPECT_EQ(headless::consoleText(), c.shown);
    EXPECT_EQ(codepageNumbers(), c.numbers);
    EXPECT_EQ(lastError, *c.shown ? 314 : 0);
    EXPECT_EQ(std::memcmp(&before, &fontSet, sizeof before), 0);
    EXPECT_TRUE(screenIsRedrawn(fullRedraw));
}

INSTANTIATE_TEST_SUITE_P(Typed, NumberCommand, ::testing::ValuesIn(numberCases), caseName);

// ---- load and save

std::string saveSet(const fs::path& path, const std::vector<PageSpec>& pages) {
    buildFontSet(pages);
    std::snprintf(fileName, nameSize, "%s", path.c_str());
    EXPECT_EQ(saveFontFile(), 0) << message;
    freeFontSet(freeEverything, 0, 0);
    return path.string();
}

// Typed text with the paths of the test's files put in: "{good}" stands for paths.at("good").
std::string withPaths(const std::string& text, const std::map<std::string, std::string>& paths) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != '{') {
            out += text[at++];
            continue;
        }
        const std::size_t end = text.find('}', at);
        out += paths.at(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return out;
}

struct LoadCase {
    const char* name;
    const char* typed;
    bool opened;
    uint16_t curHeight;
    const char* file; // fileName afterwards
    int boxes;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

const LoadCase loadCases[] = {
    {"h14_h16", "{h14h16}\n", true, 16, "{h14h16}", 0},
    {"h8_h16", "{h8h16}\n", true, 8, "{h8h16}", 0},
    {"h14", "{h14}\n", true, 14, "{h14}", 0},
    // A refused file does not become the name: it stays the one saved last by SetUp.
    {"missing_given_up", "{missing}\nn", false, 12, "{h14}", 1},
    {"missing_twice_then_h8_h16", "{missing}\ny{missing}\nY{h8h16}\n", true, 8, "{h8h16}", 2},
};

class LoadCommand : public SessionTest, public ::testing::WithParamInterface<LoadCase> {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        const fs::path dir = tempDir();
        paths["h14h16"] = saveSet(dir / "a.cpi", {{437, {14, 16}}, {850, {8}}});
        paths["h8h16"] = saveSet(dir / "b.cpi", {{437, {16, 8}}});
        paths["h14"] = saveSet(dir / "c.cpi", {{437, {14}}});
        paths["missing"] = (dir / "missing.cpi").string();
    }
    std::map<std::string, std::string> paths;
};

TEST_P(LoadCommand, ChoosesTheFirstHeightOrLeavesNothingOpen) {
    const LoadCase& c = GetParam();
    // Whatever is open goes first, even when the load then fails.
    buildFontSet({{1, {8}}, {2, {8}}});
    editorState.curCp = 1;
    editorState.curHeight = 12;
    headless::queueText(withPaths(c.typed, paths));
    run(cmdLoad);
    EXPECT_EQ(editorState.fileOpen, c.opened);
    EXPECT_EQ(editorState.curCp, 0);
    EXPECT_EQ(editorState.curHeight, c.curHeight);
    EXPECT_EQ(fileName, withPaths(c.file, paths));
    EXPECT_EQ(fontSet.fih != nullptr, c.opened);
    if (c.opened) {
        EXPECT_EQ(codepageNumbers()[0], 437);
    }
    std::string expected;
    for (int i = 0; i < c.boxes; i++)
        expected += "100:No valid file at this path\n";
    EXPECT_EQ(headless::consoleText(), expected);
    EXPECT_TRUE(screenIsRedrawn(fullRedraw));
}

INSTANTIATE_TEST_SUITE_P(Files, LoadCommand, ::testing::ValuesIn(loadCases), caseName);

struct CutLoadCase {
    const char* name;
    long length;  // of EGA.CPI, whose data end at 58705
    long missing; // 0: the load says nothing
};

void PrintTo(const CutLoadCase& c, std::ostream* os) { *os << c.name; }

class CutLoad : public CommandTest, public ::testing::WithParamInterface<CutLoadCase> {};

TEST_P(CutLoad, SaysOnceHowManyBytesAreMissing) {
    const CutLoadCase& c = GetParam();
    const fs::path cut = tempDir() / "CUT.CPI";
    fs::copy_file(fixture("EGA.CPI"), cut);
    fs::resize_file(cut, static_cast<std::uintmax_t>(c.length));
    headless::queueText(cut.string() + "\n");
    if (c.missing) headless::queueKey(keyCode(scanX, 'x')); // any key ends the notice
    run(cmdLoad);
    EXPECT_EQ(lastError, 0);
    EXPECT_EQ(editorState.fileOpen, 1);
    const std::string notice =
        c.missing == 0 ? ""
                       : cut.string() + " ends early: " + std::to_string(c.missing) +
                             (c.missing == 1 ? " byte" : " bytes") + " missing, shown blank\n";
    EXPECT_EQ(headless::consoleText(), notice);
    EXPECT_TRUE(screenIsRedrawn(fullRedraw));
}

INSTANTIATE_TEST_SUITE_P(Lengths, CutLoad,
                         ::testing::Values(CutLoadCase{"whole", 58880, 0},
                                           CutLoadCase{"one_byte_short", 58704, 1},
                                           CutLoadCase{"inside_the_last_glyphs", 58605, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, LoadGivenUpShowsTheReducedMenu) {
    buildFontSet({{437, {8}}});
    redrawScreen();
    const std::vector<uint8_t> fullMenu = region(0, 472, 639, 479);
    headless::queueText((tempDir() / "none.cpi").string() + "\nn");
    run(cmdLoad);
    EXPECT_EQ(editorState.fileOpen, 0);
    const std::vector<uint8_t> menu = region(0, 472, 639, 479);
    EXPECT_NE(menu, fullMenu);
    // "2.save" gives way to shades; "1.new" and "3.load" stay where they were.
    EXPECT_EQ(std::vector<uint8_t>(menu.begin(), menu.begin() + 40),
              std::vector<uint8_t>(fullMenu.begin(), fullMenu.begin() + 40));
    EXPECT_EQ(countColour(0, 472, 639, 479, 4), 0);
}

struct SaveCase {
    const char* name;
    const char* typed;
    const char* file; // fileName afterwards
    int boxes;
    bool written;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

const SaveCase saveCases[] = {
    {"good", "{good}\n", "{good}", 0, true},
    {"bad_given_up", "{bad}\nn", "Nie_wybrano_pliku", 1, false},
    {"bad_twice_then_good", "{bad}\nqy{bad}\ny{good}\n", "{good}", 2, true},
};

class SaveCommand : public SessionTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCommand, OffersToTryAgain) {
    const SaveCase& c = GetParam();
    const fs::path dir = tempDir();
    const std::string bad = (dir / "no-such-dir" / "x.cpi").string();
    const std::string good = (dir / "x.cpi").string();
    const std::map<std::string, std::string> paths = {{"bad", bad}, {"good", good}};
    buildFontSet({{437, {8, 14}}});
    const FontSet before = fontSet;
    const EditorState state = editorState;
    headless::queueText(withPaths(c.typed, paths));
    run(cmdSave);
    std::string expected;
    for (int i = 0; i < c.boxes; i++)
        expected += "200:Cannot create file at this path\n";
    EXPECT_EQ(headless::consoleText(), expected);
    EXPECT_EQ(fileName, withPaths(c.file, paths));
    EXPECT_EQ(lastError, c.written ? 0 : 200);
    EXPECT_EQ(fs::exists(good), c.written);
    EXPECT_EQ(std::memcmp(&before, &fontSet, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&state, &editorState, sizeof state), 0);
    if (c.written) {
        const FontFile file = readFontFile(good);
        EXPECT_EQ(file.pages.size(), 1u);
        EXPECT_EQ(file.pages[0].fonts.size(), 2u);
    }
    EXPECT_TRUE(screenIsRedrawn(fullRedraw));
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveCommand, ::testing::ValuesIn(saveCases), caseName);

// A typed name longer than fileName holds is refused whole, even where its first 255 bytes
// name a file: load shows 100 and opens nothing, save shows 200 and writes nothing.
TEST_F(SessionTest, ANameTooLongIsRefusedNotCut) {
    std::string cut = (tempDir() / std::string(200, 'd')).string();
    fs::create_directories(cut);
    cut += "/";
    cut += std::string(255 - cut.size(), 'f');
    ASSERT_EQ(cut.size(), 255u);
    const std::string typed = cut + "x";

    saveSet(cut, {{437, {8}}});
    headless::queueText(typed + "\nn");
    run(cmdLoad);
    EXPECT_EQ(headless::consoleText(), "100:No valid file at this path\n");
    EXPECT_EQ(lastError, 100);
    EXPECT_EQ(editorState.fileOpen, 0);
    EXPECT_EQ(fontSet.fih, nullptr);

    fs::remove(cut);
    headless::reset();
    setVideoMode(18);
    buildFontSet({{437, {8}}});
    headless::queueText(typed + "\nn");
    run(cmdSave);
    EXPECT_EQ(headless::consoleText(), "200:Cannot create file at this path\n");
    EXPECT_EQ(lastError, 200);
    EXPECT_TRUE(fs::is_empty(fs::path(cut).parent_path())) << "something was written";
    EXPECT_NE(fontSet.fih, nullptr);
    freeFontSet(freeEverything, 0, 0);
}

} // namespace
