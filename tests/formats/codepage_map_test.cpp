// The code-page tables against the C library's own answers, and their reverse lookup.
#include "font_bytes.h"

#include "formats/codepage_map.h"

#include <gtest/gtest.h>

namespace {

using fonttest::iconvChar;

class CodePageTable : public ::testing::TestWithParam<uint16_t> {};

// Every byte's character is the library's, and each one leads back to its byte (a control
// character too, while no picture has taken its place).
TEST_P(CodePageTable, EachByteAndBack) {
    const uint16_t cp = GetParam();
    ASSERT_TRUE(codePageKnown(cp));
    for (int b = 0; b < 256; b++) {
        const char32_t c = iconvChar(cp, uint8_t(b));
        ASSERT_EQ(codePageCharacter(cp, uint8_t(b)), c == 0xFFFFFFFF ? noCharacter : c) << b;
        if (c != 0xFFFFFFFF) {
            EXPECT_EQ(codePageByte(cp, c), b) << std::hex << uint32_t(c);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, CodePageTable, ::testing::Values(437, 850, 852, 866, 878, 857),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(CodePagePictures, ControlCodesShowWhatTheFontsDraw) {
    struct Case {
        uint16_t cp;
        uint8_t byte;
        char32_t picture; // noCharacter: none
    } cases[] = {
        {437, 0x01, 0x263A},
        {437, 0x7F, 0x2302},
        {437, 0x14, 0x00B6},
        {437, 0x15, 0x00A7},
        {437, 0x00, noCharacter},
        {437, 0x41, noCharacter},
        // 850 has § and ¶ at places of their own, so the control codes do not take them.
        {850, 0x15, noCharacter},
        {850, 0x14, noCharacter},
        {850, 0x1B, 0x2190},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controlPicture(c.cp, c.byte), c.picture) << c.cp << " " << int(c.byte);
        if (c.picture != noCharacter) {
            EXPECT_EQ(codePageByte(c.cp, c.picture), c.byte);
        }
    }
    EXPECT_EQ(codePageByte(850, 0x00A7), 0xF5);
    EXPECT_EQ(codePageByte(437, 0x20AC), -1); // no euro sign in 437
}

// Every DOS code page is ASCII from 0x20 to 0x7E; beyond that, nothing is known.
TEST(CodePageTable, WithoutATable) {
    EXPECT_FALSE(codePageKnown(30033));
    const struct {
        uint8_t byte;
        char32_t own;
    } cases[] = {{0x1F, noCharacter}, {0x20, U' '},        {0x41, U'A'},
                 {0x7E, U'~'},        {0x7F, noCharacter}, {0x82, noCharacter}};
    for (const auto& c : cases) {
        EXPECT_EQ(codePageCharacter(30033, c.byte), c.own) << int(c.byte);
        EXPECT_EQ(codePageByte(30033, c.own), c.own == noCharacter ? -1 : int(c.byte));
    }
    EXPECT_EQ(controlPicture(30033, 0x01), noCharacter);
    EXPECT_EQ(codePageByte(30033, U'\u00e9'), -1);
    std::vector<UniPair> map = {{1, 2}};
    EXPECT_FALSE(buildUnicodeMap(30033, map));
    EXPECT_TRUE(map.empty());
}

TEST(Utf8, BothWaysAndMalformed) {
    std::u32string chars;
    ASSERT_TRUE(decodeUtf8("A\xC3\xA9\xE2\x96\x91\xF0\x9F\x98\x80", chars));
    EXPECT_EQ(chars, (std::u32string{0x41, 0xE9, 0x2591, 0x1F600}));
    EXPECT_EQ(encodeUtf8(chars), "A\xC3\xA9\xE2\x96\x91\xF0\x9F\x98\x80");
    // Cut off, no lead byte, a lone continuation, a surrogate, an overlong form, past U+10FFFF.
    for (const char* bad :
         {"\xC3", "\xFF", "a\x80", "\xED\xA0\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(decodeUtf8(bad, chars)) << bad;
    EXPECT_EQ(encodeUtf8(std::u32string{U'a', char32_t(0xD800)}), "");
}

} // namespace
