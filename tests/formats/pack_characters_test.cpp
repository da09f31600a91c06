// Where a character stands in each code page of a set: the rule that decides which glyphs one
// character's are, for the editor's keys and for vorla-convert --check and --unify alike.
#include "case_names.h"
#include "test_support.h"

#include "formats/pack_characters.h"
#include "model/document.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A code page by its number, and the byte of it that holds the character.
using Place = std::pair<uint16_t, int>;

struct HoldingCase {
    const char* name;
    char32_t ch;
    int height;
    std::vector<Place> holders;
};

// 30000 has no table of the C library; 857 has no font of 16 rows.
const std::vector<PageSpec> pack = {
    {437, {16, 14, 8}},   {850, {16, 14, 8}}, {852, {16, 14, 8}},
    {30000, {16, 14, 8}}, {857, {14, 8}},
};

const HoldingCase holdingCases[] = {
    {"in every page",
     U'A',
     14,
     {{437, 0x41}, {850, 0x41}, {852, 0x41}, {30000, 0x41}, {857, 0x41}}},
    {"in some pages", U'é', 14, {{437, 0x82}, {850, 0x82}, {852, 0x82}, {857, 0x82}}},
    {"at another byte in one page", U'¢', 14, {{437, 0x9B}, {850, 0xBD}, {857, 0xBD}}},
    // 850 and 857 have ¶ at 0xF4 and draw it at the control code 0x14 as well; 437 and 852
    // have it at 0x14 alone.
    {"twice in one page: the letter's place",
     U'¶',
     14,
     {{437, 0x14}, {850, 0xF4}, {852, 0x14}, {857, 0xF4}}},
    {"a picture that a page without a table lacks",
     U'⌂',
     14,
     {{437, 0x7F}, {850, 0x7F}, {852, 0x7F}, {857, 0x7F}}},
    {"a page without the height", U'é', 16, {{437, 0x82}, {850, 0x82}, {852, 0x82}}},
    {"in one page only", U'Ł', 8, {{852, 0x9D}}},
    {"in none", U'Ж', 8, {}},
    {"a control character is no shared character", U'\x14', 8, {}},
};

struct Holding : ::testing::TestWithParam<HoldingCase> {};

TEST_P(Holding, ThePagesAndTheirBytes) {
    const HoldingCase& c = GetParam();
    resetEverything();
    buildFontSet(pack);
    std::vector<Place> got;
    for (const Holder& h : holdersOf(fontSet, c.height, c.ch))
        got.emplace_back(fontSet.cpeh[h.cp]->codepage, h.byte);
    EXPECT_EQ(got, c.holders);
    resetEverything();
}

INSTANTIATE_TEST_SUITE_P(Characters, Holding, ::testing::ValuesIn(holdingCases), caseName);

// What each byte holds, the other way round: a byte that is not where the pages meet holds
// nothing, and a byte that holds a character is the one it leads back to.
TEST(HeldCharacter, OneByteForEachCharacter) {
    struct Case {
        uint16_t cp;
        uint8_t byte;
        char32_t ch;
    } cases[] = {
        {437, 0x14, U'¶'},          {850, 0x14, noCharacter}, {850, 0xF4, U'¶'},
        {437, 0x00, noCharacter},   {437, 0x01, U'☺'},        {437, 0x20, U' '},
        {437, 0xFF, U'\u00A0'},     {30000, 0x41, U'A'},      {30000, 0x7F, noCharacter},
        {30000, 0x82, noCharacter}, {857, 0xD5, noCharacter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(heldCharacter(c.cp, c.byte), c.ch) << c.cp << " " << int(c.byte);
        if (c.ch != noCharacter) {
            EXPECT_EQ(holdingByte(c.cp, c.ch), c.byte) << c.cp;
        }
    }
    EXPECT_EQ(holdingByte(850, U'\x14'), -1);
}

// Glyphs grouped as they are drawn: the pages that agree together, the groups in the set's
// order; and the characters a height holds, each once.
TEST(GlyphVariants, GroupedByIdenticalGlyph) {
    resetEverything();
    buildFontSet({{437, {16}}, {850, {16}}, {852, {16}}, {857, {16}}});
    for (int cp = 0; cp < 4; cp++) // é alike everywhere first
        std::fill_n(bitmapOf(cp, 16) + 0x82 * 16, 16, uint8_t(0x42));
    ASSERT_EQ(glyphVariants(fontSet, 16, U'é').size(), 1u);
    bitmapOf(1, 16)[0x82 * 16 + 3] = 0xFF; // 850
    bitmapOf(3, 16)[0x82 * 16 + 3] = 0xFF; // 857, as 850
    const auto groups = glyphVariants(fontSet, 16, U'é');
    ASSERT_EQ(groups.size(), 2u);
    std::vector<std::vector<int>> pages;
    for (const auto& g : groups) {
        pages.emplace_back();
        for (const Holder& h : g)
            pages.back().push_back(h.cp);
    }
    EXPECT_EQ(pages, (std::vector<std::vector<int>>{{0, 2}, {1, 3}}));
    const std::vector<char32_t> chars = heldCharacters(fontSet, 16);
    EXPECT_TRUE(std::is_sorted(chars.begin(), chars.end()));
    EXPECT_EQ(std::adjacent_find(chars.begin(), chars.end()), chars.end());
    EXPECT_EQ(std::count(chars.begin(), chars.end(), U'Ł'), 1);
    EXPECT_EQ(std::count(chars.begin(), chars.end(), U'\x14'), 0);
    resetEverything();
}

} // namespace
