// Drawn text: UTF-8 names through their code page 437 glyphs, other bytes as themselves.
#include <string>
#include <vector>

#include "platform/surface.h" // the code page conversions
#include "support.h"

using platformtest::Screen;

namespace {

struct TextCase {
    const char* name;
    const char* text;
    std::vector<uint8_t> glyphs; // what drawText shows, in order
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase textCases[] = {
    {"Ascii", "Ab1", {'A', 'b', '1'}},
    {"Empty", "", {}},
    {"TwoByteUtf8", "caf\xC3\xA9", {'c', 'a', 'f', 0x82}},
    {"ThreeByteUtf8InTheCodePage", "\xE2\x96\x91\xE2\x94\x80", {0xB0, 0xC4}},
    {"ShadeBytesAreNotUtf8", "\xB1\xB1\xB0", {0xB1, 0xB1, 0xB0}},
    {"CharacterWithoutAGlyph", "\xE2\x82\xAC", {'?'}},
    {"FourByteUtf8WithoutAGlyph", "a\xF0\x9F\x99\x82z", {'a', '?', 'z'}},
    {"TruncatedSequenceIsBytes", "a\xC3", {'a', 0xC3}},
    {"OverlongSequenceIsBytes", "\xC0\xAF", {0xC0, 0xAF}},
    {"EncodedSurrogateIsBytes", "\xED\xA0\x80", {0xED, 0xA0, 0x80}},
    {"LatinLetters", "\xC3\x84\xC3\xB1\xC3\x9F", {0x8E, 0xA4, 0xE1}},
    {"Greek", "\xCE\xB1\xCE\xA3", {0xE0, 0xE4}},
};

struct Text : Screen, ::testing::WithParamInterface<TextCase> {};

TEST_P(Text, LengthAndGlyphs) {
    const TextCase& c = GetParam();
    EXPECT_EQ(textLength(c.text), c.glyphs.size());

    setColor(2);
    moveTo(0, 100);
    drawText(c.text);
    int wrong = 0;
    for (int y = 96; y < 112; y++)
        for (int x = 0; x < 8 * 8; x++) {
            const std::size_t i = static_cast<std::size_t>(x / 8);
            const bool lit = i < c.glyphs.size() && y >= 100 && y < 108 &&
                             platformtest::glyphBit(font8x8[c.glyphs[i]], y - 100, x % 8);
            wrong += headless::pixel(x, y) != (lit ? 2 : 0);
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Text, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte of the code page has its own character, and the way back finds that byte.
TEST(CodePage437, EveryByteRoundTrips) {
    for (int c = 1; c < 256; c++) {
        const uint32_t u = cp437ToUnicode(static_cast<uint8_t>(c));
        EXPECT_EQ(unicodeToCp437(u), c) << "byte 0x" << std::hex << c << " U+" << u;
    }
    EXPECT_EQ(cp437ToUnicode(0xB0), 0x2591u);
    EXPECT_EQ(cp437ToUnicode(0xB1), 0x2592u);
    EXPECT_EQ(cp437ToUnicode(0xFF), 0x00A0u);
    EXPECT_EQ(unicodeToCp437(0x20AC), -1);
}

} // namespace
