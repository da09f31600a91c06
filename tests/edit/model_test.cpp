// The model operations of the editing commands: what they build, move and release.
#include "support.h"

#include "edit/edit.h"
#include "edit/history.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using ModelTest = CommandTest;

bool allZero(const uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; i++)
        if (p[i]) return false;
    return true;
}

// The tables byte for byte: pointers, flags and counts. Equal snapshots mean that nothing
// was added, moved or released.
struct Snapshot {
    FontSet tables;
    std::vector<uint16_t> counts;
    long live;
};
Snapshot snapshot() {
    Snapshot s;
    std::memcpy(&s.tables, &fontSet, sizeof fontSet);
    if (fontSet.fih) {
        s.counts.push_back(fontSet.fih->numCodepages);
        for (int i = 0; i < fontSet.fih->numCodepages; i++) {
            s.counts.push_back(fontSet.cpeh[i]->codepage);
            s.counts.push_back(fontSet.cpih[i]->numFonts);
        }
    }
    s.live = liveAllocations();
    return s;
}
void expectUnchanged(const Snapshot& before) {
    const Snapshot now = snapshot();
    EXPECT_EQ(std::memcmp(&before.tables, &now.tables, sizeof now.tables), 0) << "tables changed";
    EXPECT_EQ(before.counts, now.counts);
    EXPECT_EQ(before.live, now.live);
}

// ---- newFontSet

// Each case of a table runs as a test of its own, named after the case.
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

struct NewSetCase {
    const char* name;
    int16_t height;
    std::vector<int> slots;
    uint16_t curHeightAfterNew;
};

void PrintTo(const NewSetCase& c, std::ostream* os) { *os << "height " << c.height; }

const NewSetCase newSetCases[] = {
    {"all", 0, {16, 14, 8}, 8},
    {"h8", 8, {8}, 8},
    {"h14", 14, {14}, 14},
    {"h16", 16, {16}, 16},
};

class NewFontSet : public ModelTest, public ::testing::WithParamInterface<NewSetCase> {};

TEST_P(NewFontSet, BuildsOneCodePageOfBlankFonts) {
    const NewSetCase& c = GetParam();
    ASSERT_EQ(newFontSet(437, c.height), 0) << message;
    EXPECT_STREQ(message, "0:Ok");
    const FFH& ffh = *fontSet.ffh;
    EXPECT_EQ(ffh.id0, 0xFF);
    EXPECT_EQ(std::string(ffh.id, 7), "FONT   ");
    EXPECT_TRUE(allZero(ffh.reserved, 8));
    EXPECT_EQ(ffh.pnum, 1);
    EXPECT_EQ(ffh.ptyp, 1);
    EXPECT_EQ(uint32_t{ffh.fihOffset}, 23u);
    ASSERT_EQ(fontSet.fih->numCodepages, 1);
    const CPEH& e = *fontSet.cpeh[0];
    EXPECT_EQ(e.cpehSize, 28);
    EXPECT_EQ(e.deviceType, 1);
    EXPECT_EQ(std::string(e.deviceName, 8), "EGA     ");
    EXPECT_EQ(e.codepage, 437);
    EXPECT_TRUE(allZero(e.reserved, 6));
    EXPECT_EQ(uint32_t{e.cpihOffset}, 53u);
    EXPECT_EQ(uint32_t{e.nextCpehOffset}, 0u);
    EXPECT_EQ(fontSet.cpih[0]->version, 1);
    EXPECT_EQ(slotHeights(0), c.slots);
    unsigned size = 0;
    for (int h : {8, 14, 16}) {
        const bool made = std::find(c.slots.begin(), c.slots.end(), h) != c.slots.end();
        EXPECT_EQ(hasHeight(0, h), made) << h;
        ASSERT_EQ(bitmapOf(0, h) != nullptr, made) << h;
        if (made) {
            EXPECT_TRUE(allZero(bitmapOf(0, h), 256u * h)) << "font " << h << " not blank";
            size += 6 + 256 * h;
        }
    }
    for (std::size_t s = 0; s < c.slots.size(); s++) {
        const SFH& f = *fontSet.sfh[0][s];
        EXPECT_EQ(f.width, 8);
        EXPECT_EQ(f.yAspect, 0);
        EXPECT_EQ(f.xAspect, 0);
        EXPECT_EQ(f.numChars, 256);
    }
    EXPECT_EQ(fontSet.cpih[0]->fontsSize, size);
    freeFontSet(freeEverything, 0, 0);
    EXPECT_EQ(liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Heights, NewFontSet, ::testing::ValuesIn(newSetCases), caseName);

struct AllocCase {
    int16_t height;
    long failAt;
    const char* message;
};

void PrintTo(const AllocCase& c, std::ostream* os) {
    *os << "height " << c.height << ", allocation " << c.failAt << " fails";
}

// The height asked for (0: all three) and the record whose allocation fails: "h8_SFH_0_0".
std::string allocName(const ::testing::TestParamInfo<AllocCase>& info) {
    const AllocCase& c = info.param;
    std::string name = c.height ? "h" + std::to_string(c.height) : std::string("all");
    name += '_';
    for (const char* p = std::strstr(c.message, "for ") + 4; *p && *p != '\n'; p++)
        if (*p == '[')
            name += '_';
        else if (*p != ']')
            name += *p;
    return name;
}

const AllocCase newSetAllocCases[] = {
    {0, 1, "316:Not enough memory for FFH\n"},       {0, 2, "316:Not enough memory for FIH\n"},
    {0, 3, "316:Not enough memory for CPEH[0]\n"},   {0, 4, "316:Not enough memory for CPIH[0]\n"},
    {0, 5, "316:Not enough memory for SFH[0][0]\n"}, {0, 6, "316:Not enough memory for SFB16[0]\n"},
    {0, 7, "316:Not enough memory for SFH[0][1]\n"}, {0, 8, "316:Not enough memory for SFB14[0]\n"},
    {0, 9, "316:Not enough memory for SFH[0][2]\n"}, {0, 10, "316:Not enough memory for SFB8[0]\n"},
    {8, 5, "316:Not enough memory for SFH[0][0]\n"}, {8, 6, "316:Not enough memory for SFB8[0]\n"},
    {14, 6, "316:Not enough memory for SFB14[0]\n"},
};

class NewFontSetOutOfMemory : public ModelTest, public ::testing::WithParamInterface<AllocCase> {};

TEST_P(NewFontSetOutOfMemory, LeavesNothing) {
    const AllocCase& c = GetParam();
    failAllocationAt(c.failAt);
    EXPECT_EQ(newFontSet(850, c.height), 316);
    failAllocationAt(0);
    EXPECT_STREQ(message, c.message);
    EXPECT_TRUE(fontSetEmpty());
    EXPECT_EQ(liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Allocations, NewFontSetOutOfMemory, ::testing::ValuesIn(newSetAllocCases),
                         allocName);

// Every allocation of a new set, for each initial height: the set's own blocks, FFH, FIH, CPEH,
// CPIH and a header and a bitmap per font.
struct BuildCase {
    int16_t height;
    long allocations;
};
const BuildCase newSetBuilds[] = {{0, 4 + 3 * 2}, {8, 4 + 2}, {14, 4 + 2}, {16, 4 + 2}};

class NewFontSetAllocations : public ModelTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(NewFontSetAllocations, EachOneFailingRefusesAndOneMoreBuildsTheSetWhole) {
    const BuildCase& c = GetParam();
    for (long k = 1; k <= c.allocations; k++) {
        failAllocationAt(k);
        EXPECT_EQ(newFontSet(850, c.height), 316) << "allocation " << k;
        EXPECT_TRUE(fontSetEmpty()) << "allocation " << k;
        EXPECT_EQ(liveAllocations(), 0) << "allocation " << k;
    }
    failAllocationAt(c.allocations + 1);
    EXPECT_EQ(newFontSet(850, c.height), 0);
    failAllocationAt(0);
    EXPECT_EQ(liveAllocations(), c.allocations);
}

INSTANTIATE_TEST_SUITE_P(Heights, NewFontSetAllocations, ::testing::ValuesIn(newSetBuilds),
                         [](const auto& info) {
                             return info.param.height ? "h" + std::to_string(info.param.height)
                                                      : std::string("all");
                         });

// ---- addCodePage

const AllocCase addCodePageAllocCases[] = {
    {0, 1, "316:Not enough memory for CPEH[1]\n"},   {0, 2, "316:Not enough memory for CPIH[1]\n"},
    {0, 3, "316:Not enough memory for SFH[1][0]\n"}, {0, 4, "316:Not enough memory for SFB16[1]\n"},
    {0, 5, "316:Not enough memory for SFH[1][1]\n"}, {0, 6, "316:Not enough memory for SFB14[1]\n"},
    {0, 7, "316:Not enough memory for SFH[1][2]\n"}, {0, 8, "316:Not enough memory for SFB8[1]\n"},
    {14, 4, "316:Not enough memory for SFB14[1]\n"},
};

class AddCodePageOutOfMemory : public ModelTest, public ::testing::WithParamInterface<AllocCase> {};

TEST_P(AddCodePageOutOfMemory, LeavesNoTrace) {
    const AllocCase& c = GetParam();
    buildFontSet({{437, {8}}});
    const Snapshot before = snapshot();
    failAllocationAt(c.failAt);
    EXPECT_EQ(addCodePage(850, c.height), 316);
    failAllocationAt(0);
    EXPECT_STREQ(message, c.message);
    expectUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(Allocations, AddCodePageOutOfMemory,
                         ::testing::ValuesIn(addCodePageAllocCases), allocName);

TEST_F(ModelTest, AddCodePageRefusesAnUnknownHeightWithoutATrace) {
    buildFontSet({{437, {8}}});
    const Snapshot before = snapshot();
    EXPECT_EQ(addCodePage(850, 12), 510);
    EXPECT_STREQ(message, "510:12 ***?");
    expectUnchanged(before);
}

TEST_F(ModelTest, SixteenCodePagesIsTheLimit) {
    buildFontSet({{100, {0}}});
    for (uint16_t n = 101; n < 116; n++)
        ASSERT_EQ(addCodePage(n, 0), 0) << message;
    layoutOffsets();
    ASSERT_EQ(fontSet.fih->numCodepages, 16);
    EXPECT_STREQ(message, "0:OK");
    // The largest set reaches past 64 KiB: the offsets are 32-bit.
    const unsigned per = 28 + 6 + 3 * 6 + 256 * (8 + 14 + 16);
    EXPECT_EQ(uint32_t{fontSet.cpeh[15]->cpihOffset}, 25 + 15 * per + 28);
    EXPECT_EQ(uint32_t{fontSet.cpeh[14]->nextCpehOffset}, 25 + 15 * per);
    // Refused before anything is asked: no input is queued, so a prompt would end the script.
    const Snapshot before = snapshot();
    EXPECT_EQ(askNewCodePage(), 305);
    EXPECT_STREQ(message, "305:Already 16 codepages in CPI\n");
    expectUnchanged(before);
}

// ---- the font creators and addFont

struct CreatorCase {
    const char* name;
    uint16_t number;
    std::vector<int> fonts;
    int16_t height;
    int16_t result;
    const char* message;
    std::vector<int> slotsAfter;
};

void PrintTo(const CreatorCase& c, std::ostream* os) { *os << c.name; }

const CreatorCase creatorCases[] = {
    {"h16_after_8", 437, {8}, 16, 0, "0:OK", {8, 16}},
    {"h14_after_8_16", 437, {8, 16}, 14, 0, "0:OK", {8, 16, 14}},
    {"h8_after_16", 437, {16}, 8, 0, "0:OK", {16, 8}},
    {"h8_held", 437, {8}, 8, 313, "313:Height 8 already in cp437\n", {8}},
    {"h14_held_in_cp5", 5, {14, 8}, 14, 313, "313:Height 14 already in cp005\n", {14, 8}},
    {"h16_held_in_cp65535", 65535, {16}, 16, 313, "313:Height 16 already in cp65535\n", {16}},
    {"height_0", 437, {8}, 0, 310, "310:Wrong height (0)\n", {8}},
    {"height_12", 437, {8}, 12, 310, "310:Wrong height (12)\n", {8}},
    {"height_minus_2", 437, {8}, -2, 310, "310:Wrong height (65534)\n", {8}},
};

class AddFont : public ModelTest, public ::testing::WithParamInterface<CreatorCase> {};

TEST_P(AddFont, FillsTheNextSlotOrRefuses) {
    const CreatorCase& c = GetParam();
    // The code page under test is the second, so that the index shows in the messages.
    buildFontSet({{1, {8}}, {c.number, c.fonts}});
    editorState.curCp = 1;
    const Snapshot before = snapshot();
    EXPECT_EQ(addFont(c.height), c.result);
    EXPECT_STREQ(message, c.message);
    EXPECT_EQ(slotHeights(1), c.slotsAfter);
    if (c.result != 0) {
        expectUnchanged(before);
    } else {
        EXPECT_TRUE(hasHeight(1, c.height));
        EXPECT_TRUE(allZero(bitmapOf(1, c.height), 256u * c.height));
        EXPECT_EQ(liveAllocations(), before.live + 2);
    }
    EXPECT_EQ(slotHeights(0), std::vector<int>{8});
}

INSTANTIATE_TEST_SUITE_P(Heights, AddFont, ::testing::ValuesIn(creatorCases), caseName);

const AllocCase addFontAllocCases[] = {
    {16, 1, "316:Not enough memory for SFH[1][1]\n"},
    {16, 2, "316:Not enough memory for SFB16[1]\n"},
    {14, 2, "316:Not enough memory for SFB14[1]\n"},
};

class AddFontOutOfMemory : public ModelTest, public ::testing::WithParamInterface<AllocCase> {};

TEST_P(AddFontOutOfMemory, LeavesNoTrace) {
    const AllocCase& c = GetParam();
    buildFontSet({{437, {16}}, {850, {8}}});
    editorState.curCp = 1;
    const Snapshot before = snapshot();
    failAllocationAt(c.failAt);
    EXPECT_EQ(addFont(c.height), 316);
    failAllocationAt(0);
    EXPECT_STREQ(message, c.message);
    expectUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(Allocations, AddFontOutOfMemory, ::testing::ValuesIn(addFontAllocCases),
                         allocName);

// ---- deleteCodePage

struct DeleteCpCase {
    const char* name;
    uint16_t curCp;
    std::vector<uint16_t> numbersAfter;
    long released;
};

void PrintTo(const DeleteCpCase& c, std::ostream* os) { *os << "curCp " << c.curCp; }

const DeleteCpCase deleteCpCases[] = {
    {"first", 0, {850, 852}, 2 + 3 * 2},
    {"middle", 1, {437, 852}, 2 + 1 * 2},
    {"last", 2, {437, 850}, 2 + 2 * 2},
};

class DeleteCodePage : public ModelTest, public ::testing::WithParamInterface<DeleteCpCase> {};

TEST_P(DeleteCodePage, CompactsEveryTable) {
    const DeleteCpCase& c = GetParam();
    buildFontSet({{437, {16, 14, 8}}, {850, {8}}, {852, {14, 16}}});
    const FontSet before = fontSet;
    const long live = liveAllocations();
    editorState.curCp = c.curCp;
    EXPECT_EQ(deleteCodePage(), 0);
    EXPECT_STREQ(message, "0:OK");
    EXPECT_EQ(codepageNumbers(), c.numbersAfter);
    // The undo history holds the removed blocks until it lets the step go.
    EXPECT_EQ(liveAllocations(), live);
    clearHistory();
    EXPECT_EQ(liveAllocations(), live - c.released);
    // The entries after the removed one moved down, records and bitmaps themselves untouched.
    for (int i = 0; i < 2; i++) {
        const int from = i < c.curCp ? i : i + 1;
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(fontSet.cpeh[i], before.cpeh[from]);
        EXPECT_EQ(fontSet.cpih[i], before.cpih[from]);
        for (int s = 0; s < maxFonts; s++)
            EXPECT_EQ(fontSet.sfh[i][s], before.sfh[from][s]);
        EXPECT_EQ(fontSet.sfb8[i], before.sfb8[from]);
        EXPECT_EQ(fontSet.sfb14[i], before.sfb14[from]);
        EXPECT_EQ(fontSet.sfb16[i], before.sfb16[from]);
        EXPECT_EQ(fontSet.has8[i], before.has8[from]);
        EXPECT_EQ(fontSet.has14[i], before.has14[from]);
        EXPECT_EQ(fontSet.has16[i], before.has16[from]);
    }
    EXPECT_EQ(fontSet.cpeh[2], nullptr);
    EXPECT_EQ(fontSet.cpih[2], nullptr);
    for (int s = 0; s < maxFonts; s++)
        EXPECT_EQ(fontSet.sfh[2][s], nullptr);
    EXPECT_EQ(fontSet.sfb8[2], nullptr);
    EXPECT_EQ(fontSet.sfb14[2], nullptr);
    EXPECT_EQ(fontSet.sfb16[2], nullptr);
    EXPECT_EQ(fontSet.has8[2] | fontSet.has14[2] | fontSet.has16[2], 0);
    freeFontSet(freeEverything, 0, 0);
    EXPECT_EQ(liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Current, DeleteCodePage, ::testing::ValuesIn(deleteCpCases), caseName);

TEST_F(ModelTest, DeleteCodePageKeepsTheLastOne) {
    buildFontSet({{437, {16, 14, 8}}});
    const Snapshot before = snapshot();
    EXPECT_EQ(deleteCodePage(), 317);
    EXPECT_STREQ(message, "317:Last codepage\n");
    expectUnchanged(before);
}

// ---- deleteFont

struct DeleteFontCase {
    const char* name;
    std::vector<int> fonts;
    uint16_t curHeight;
    int16_t result;
    const char* message;
    std::vector<int> slotsAfter;
};

void PrintTo(const DeleteFontCase& c, std::ostream* os) { *os << c.name; }

const DeleteFontCase deleteFontCases[] = {
    {"h16_of_three", {16, 14, 8}, 16, 0, "0:OK\n", {14, 8}},
    {"h14_of_three", {16, 14, 8}, 14, 0, "0:OK\n", {16, 8}},
    {"h8_of_three", {16, 14, 8}, 8, 0, "0:OK\n", {16, 14}},
    {"h8_of_8_16", {8, 16}, 8, 0, "0:OK\n", {16}},
    {"last_font", {14}, 14, 315, "315:Last font in CPIH[1]\n", {14}},
    {"height_12", {16, 8}, 12, 510, "510:12 ***?\n", {16, 8}},
    // A height the code page lacks is refused the same way rather than deleting a slot.
    {"height_not_held", {16, 8}, 14, 510, "510:14 ***?\n", {16, 8}},
};

class DeleteFont : public ModelTest, public ::testing::WithParamInterface<DeleteFontCase> {};

TEST_P(DeleteFont, ClosesTheGapOrRefuses) {
    const DeleteFontCase& c = GetParam();
    buildFontSet({{437, {8}}, {850, c.fonts}});
    editorState.curCp = 1;
    editorState.curHeight = c.curHeight;
    const FontSet before = fontSet;
    const Snapshot snap = snapshot();
    EXPECT_EQ(deleteFont(), c.result);
    EXPECT_STREQ(message, c.message);
    EXPECT_EQ(slotHeights(1), c.slotsAfter);
    if (c.result != 0) {
        expectUnchanged(snap);
    } else {
        EXPECT_FALSE(hasHeight(1, c.curHeight));
        EXPECT_EQ(bitmapOf(1, c.curHeight), nullptr);
        EXPECT_EQ(fontSet.sfh[1][c.slotsAfter.size()], nullptr);
        // The undo history holds the removed blocks until it lets the step go.
        EXPECT_EQ(liveAllocations(), snap.live);
        clearHistory();
        EXPECT_EQ(liveAllocations(), snap.live - 2);
        // The remaining headers are the same blocks, in their old order.
        std::size_t j = 0;
        for (std::size_t s = 0; s < c.fonts.size(); s++)
            if (c.fonts[s] != c.curHeight) {
                EXPECT_EQ(fontSet.sfh[1][j++], before.sfh[1][s]);
            }
        for (int h : c.slotsAfter) {
            const uint8_t* old = h == 8    ? before.sfb8[1]
                                 : h == 14 ? before.sfb14[1]
                                           : before.sfb16[1];
            EXPECT_EQ(bitmapOf(1, h), old) << h;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, DeleteFont, ::testing::ValuesIn(deleteFontCases), caseName);

TEST_F(ModelTest, AFontDeletedAndMadeAgainIsBlankInTheLastSlot) {
    buildFontSet({{437, {16, 14, 8}}});
    std::memset(fontSet.sfb16[0], 0xFF, 4096);
    editorState.curHeight = 16;
    ASSERT_EQ(deleteFont(), 0);
    ASSERT_EQ(addFont(16), 0);
    EXPECT_EQ(slotHeights(0), (std::vector<int>{14, 8, 16}));
    EXPECT_TRUE(allZero(fontSet.sfb16[0], 4096));
}

// ---- the question steps, with typed answers

struct RenumberCase {
    const char* name;
    uint16_t curCp;
    const char* answer;
    int16_t result;
    std::vector<uint16_t> numbersAfter;
    const char* message; // "" for untouched
};

void PrintTo(const RenumberCase& c, std::ostream* os) { *os << c.name; }

const RenumberCase renumberCases[] = {
    {"its_own_number", 1, "850\n", 0, {437, 850, 5}, ""},
    {"number_of_the_first", 1, "437\n", 314, {437, 850, 5}, "314:cp437 already in CPEH[0]\n"},
    {"new_number", 1, "852\n", 0, {437, 852, 5}, ""},
    {"number_of_the_last", 0, "5\n", 314, {437, 850, 5}, "314:cp005 already in CPEH[2]\n"},
    {"letters_give_0", 0, "abc\n", 0, {0, 850, 5}, ""},
    {"minus_one_wraps", 2, "-1\n", 0, {437, 850, 65535}, ""},
    {"past_65535_wraps", 2, "65977\n", 0, {437, 850, 441}, ""},
    {"blanks_zeros_and_a_tail", 1, "   0012x\n", 0, {437, 12, 5}, ""},
};

class RenumberCodePage : public ModelTest, public ::testing::WithParamInterface<RenumberCase> {};

TEST_P(RenumberCodePage, KeepsNumbersUnique) {
    const RenumberCase& c = GetParam();
    buildFontSet({{437, {8}}, {850, {8}}, {5, {8}}});
    const FontSet before = fontSet;
    editorState.curCp = c.curCp;
    std::strcpy(message, "");
    headless::queueText(c.answer);
    EXPECT_EQ(renumberCodePage(), c.result);
    EXPECT_EQ(headless::pendingKeys(), 0);
    EXPECT_EQ(codepageNumbers(), c.numbersAfter);
    EXPECT_STREQ(message, c.message);
    EXPECT_EQ(std::memcmp(&before, &fontSet, sizeof before), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, RenumberCodePage, ::testing::ValuesIn(renumberCases), caseName);

struct AskCpCase {
    const char* name;
    const char* typed;
    int16_t result;
    const char* message;
    std::vector<int> newSlots; // empty when no code page was made
    const char* leftOver;      // the next word still in the input
};

void PrintTo(const AskCpCase& c, std::ostream* os) { *os << c.name; }

const AskCpCase askCpCases[] = {
    {"h16", "900 16\n", 0, "0:OK", {16}, nullptr},
    {"all", "900 all\n", 0, "0:OK", {16, 14, 8}, nullptr},
    {"height_with_a_tail", "5 8x\n", 0, "0:OK", {8}, nullptr},
    {"height_12", "900 12\n", 310, "310:Wrong height (12)\n", {}, nullptr},
    {"height_minus_8", "900 -8\n", 310, "310:Wrong height (65528)\n", {}, nullptr},
    // A used number is refused before the height is read: it is still waiting.
    {"used_number", "858 16\n", 314, "314:cp858 already in CPEH[3]\n", {}, "16"},
    {"used_number_past_65535", "66394 16\n", 314, "314:cp858 already in CPEH[3]\n", {}, "16"},
};

class AskNewCodePage : public ModelTest, public ::testing::WithParamInterface<AskCpCase> {};

TEST_P(AskNewCodePage, ChecksNumberThenHeight) {
    const AskCpCase& c = GetParam();
    buildFontSet({{437, {8}}, {850, {8}}, {852, {8}}, {858, {8}}});
    const Snapshot before = snapshot();
    headless::queueText(c.typed);
    EXPECT_EQ(askNewCodePage(), c.result);
    EXPECT_STREQ(message, c.message);
    if (c.newSlots.empty()) {
        expectUnchanged(before);
    } else {
        ASSERT_EQ(fontSet.fih->numCodepages, 5);
        EXPECT_EQ(slotHeights(4), c.newSlots);
    }
    if (c.leftOver) {
        char word[256];
        consoleReadWord(word, sizeof word);
        EXPECT_STREQ(word, c.leftOver);
    }
}

INSTANTIATE_TEST_SUITE_P(Typed, AskNewCodePage, ::testing::ValuesIn(askCpCases), caseName);

TEST_F(ModelTest, AskNewFontRefusesAFullCodePageWithoutAsking) {
    buildFontSet({{437, {8}}, {850, {16, 14, 8}}});
    editorState.curCp = 1;
    const Snapshot before = snapshot();
    EXPECT_EQ(askNewFont(), 309); // nothing queued: a prompt would end the script
    EXPECT_STREQ(message, "309:Already 3 fonts in CPIH[1]\n");
    expectUnchanged(before);
}

struct AskSetCase {
    const char* name;
    const char* typed;
    int16_t result;
    const char* message;
    uint16_t number;
    std::vector<int> slots;
};

void PrintTo(const AskSetCase& c, std::ostream* os) { *os << c.name; }

const AskSetCase askSetCases[] = {
    {"h16", "437 16\n", 0, "0:Ok", 437, {16}},
    {"number_past_65535_then_all", "65541\nall\n", 0, "0:Ok", 5, {16, 14, 8}},
    {"letters_and_a_tail", "abc 14abc\n", 0, "0:Ok", 0, {14}},
    {"height_12", "437 12\n", 310, "310:Wrong height (12)\n", 0, {}},
    {"height_minus_8", "437 -8\n", 310, "310:Wrong height (65528)\n", 0, {}},
};

class AskNewFontSet : public ModelTest, public ::testing::WithParamInterface<AskSetCase> {};

TEST_P(AskNewFontSet, ReadsNumberAndHeight) {
    const AskSetCase& c = GetParam();
    headless::queueText(c.typed);
    EXPECT_EQ(askNewFontSet(), c.result);
    EXPECT_STREQ(message, c.message);
    if (c.slots.empty()) {
        EXPECT_TRUE(fontSetEmpty());
        EXPECT_EQ(liveAllocations(), 0);
    } else {
        EXPECT_EQ(codepageNumbers(), std::vector<uint16_t>{c.number});
        EXPECT_EQ(slotHeights(0), c.slots);
    }
}

INSTANTIATE_TEST_SUITE_P(Typed, AskNewFontSet, ::testing::ValuesIn(askSetCases), caseName);

} // namespace
