// yaff: the hand-written files of tests/fixtures/yaff read as the format's description says,
// refusals with their line, and fonts written and read back unchanged.
#include "case_names.h"
#include "format_test_util.h"

#include "formats/code_page_font.h"
#include "formats/yaff.h"

#include <optional>

namespace {

using namespace fonttest;

Bytes yaffFixture(const std::string& name) { return readFile(fixture("yaff/" + name)); }
Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Glyph {
    std::vector<char32_t> code;
    Bytes rows;
};
struct Font {
    std::optional<uint16_t> codepage;
    std::string device;
    GlyphCodes codes;
    int height;
    std::vector<Glyph> glyphs;
};
struct FixtureCase {
    const char* name;
    std::vector<Font> fonts;
    std::vector<std::string> leftOut;
};
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

const Bytes blank8(8, 0);

const FixtureCase fixtureCases[] = {
    {"labels",
     {{437,
       "",
       GlyphCodes::bytes,
       8,
       {{{65}, {0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x00}},
        {{0x42}, {0xFC, 0x66, 0x66, 0x7C, 0x66, 0x66, 0xFC, 0x00}},
        {{0x43}, {0x3C, 0x66, 0xC0, 0xC0, 0xC0, 0x66, 0x3C, 0x00}},
        {{68}, {0xF8, 0x6C, 0x66, 0x66, 0x66, 0x6C, 0xF8, 0x00}},
        {{0x45}, {0xFE, 0x62, 0x68, 0x78, 0x68, 0x62, 0xFE, 0x00}},
        {{0x46}, {0xFE, 0x62, 0x68, 0x78, 0x68, 0x60, 0xF0, 0x00}},
        {{0x82}, {0x0C, 0x18, 0x78, 0xCC, 0xFC, 0xC0, 0x78, 0x00}}, // é in code page 437
        {{0x01, 0x02}, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}}}}},
     {"comments", "glyph tags"}},
    {"characters",
     {{std::nullopt,
       "",
       GlyphCodes::unicode,
       8,
       {{{U'Ç'}, {0x3C, 0x66, 0xC0, 0xC0, 0x66, 0x3C, 0x0C, 0x38}},
        {{U'ß'}, {0x3C, 0x66, 0x66, 0x7C, 0x66, 0x66, 0x6C, 0x60}},
        {{U'Ω'}, {0x3C, 0x66, 0xC3, 0xC3, 0x66, 0x24, 0xE7, 0x00}},
        {{U'\''}, {0x18, 0x18, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {{U':', U':'}, {0x00, 0x18, 0x18, 0x00, 0x00, 0x18, 0x18, 0x00}},
        {{U'à'}, {0x60, 0x30, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0x76}},
        {{}, {0x36, 0x6C, 0x6C, 0xFE, 0x6C, 0x6C, 0x6C, 0x00}}}}},
     {"comments", "glyph tags", "2 labels of several characters or bytes"}},
    {"properties",
     {{850,
       " LCD",
       GlyphCodes::bytes,
       8,
       {{{0x82}, {0x0C, 0x18, 0x78, 0xCC, 0xFC, 0xC0, 0x78, 0x00}},
        {{0x9B}, {0x00, 0x00, 0x7C, 0xCE, 0xDE, 0xF6, 0x7C, 0x80}}}}},
     {"properties name, family, notice, pixel-size", "comments"}},
    {"empty-glyphs",
     {{437,
       "",
       GlyphCodes::bytes,
       8,
       {{{0x20}, blank8}, {{0x49}, {0x3C, 0x18, 0x18, 0x18, 0x18, 0x18, 0x3C, 0x00}}}}},
     {"comments", "glyph tags", "glyph properties", "2 glyphs without a byte"}},
    {"set",
     {{437, "EGA", GlyphCodes::bytes, 8, {{{0x2D}, {0, 0, 0, 0x7E, 0, 0, 0, 0}}}},
      {850,
       "LCD",
       GlyphCodes::bytes,
       14,
       {{{0x2D}, {0, 0, 0, 0, 0, 0, 0, 0x7E, 0, 0, 0, 0, 0, 0}}}}},
     {"comments"}},
};

void expectFonts(const YaffRead& read, const FixtureCase& c) {
    ASSERT_EQ(read.fonts.size(), c.fonts.size());
    for (std::size_t f = 0; f < c.fonts.size(); f++) {
        const YaffFont& got = read.fonts[f];
        const Font& want = c.fonts[f];
        EXPECT_EQ(got.codepage, want.codepage) << "font " << f;
        EXPECT_EQ(got.device, want.device) << "font " << f;
        EXPECT_EQ(got.font.codes, want.codes) << "font " << f;
        ASSERT_EQ(got.font.height, want.height) << "font " << f;
        ASSERT_EQ(got.font.numGlyphs(), want.glyphs.size()) << "font " << f;
        for (std::size_t g = 0; g < want.glyphs.size(); g++) {
            const std::size_t h = std::size_t(want.height);
            EXPECT_EQ(Bytes(got.font.glyphs.begin() + long(g * h),
                            got.font.glyphs.begin() + long(g * h + h)),
                      want.glyphs[g].rows)
                << "font " << f << " glyph " << g;
            if (want.codes != GlyphCodes::order) {
                EXPECT_EQ(got.font.code.at(g), want.glyphs[g].code)
                    << "font " << f << " glyph " << g;
            }
        }
    }
    EXPECT_EQ(read.leftOut, c.leftOut);
}

class YaffFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(YaffFixture, ReadsAsTheDescriptionSays) {
    const FixtureCase& c = GetParam();
    const Bytes text = yaffFixture(std::string(c.name) + ".yaff");
    EXPECT_TRUE(isYaff(text));
    YaffRead read;
    FontError error;
    ASSERT_TRUE(readYaff(text, read, error))
        << error.where << ": " << error.what << " (" << error.detail << ")";
    expectFonts(read, c);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, YaffFixture, ::testing::ValuesIn(fixtureCases),
                         [](const auto& info) { return testName(info.param.name); });

// Every line end the description allows, and a byte-order mark, read as the plain file reads.
struct Variant {
    const char* name;
    Bytes (*make)(const Bytes&);
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

Bytes withEnds(const Bytes& lf, const char* end) {
    Bytes out;
    for (uint8_t c : lf)
        if (c == '\n')
            out.insert(out.end(), end, end + std::strlen(end));
        else
            out.push_back(c);
    return out;
}

const Variant variants[] = {
    {"crlf", [](const Bytes& b) { return withEnds(b, "\r\n"); }},
    {"cr", [](const Bytes& b) { return withEnds(b, "\r"); }},
    {"bom",
     [](const Bytes& b) {
         Bytes out = {0xEF, 0xBB, 0xBF};
         out.insert(out.end(), b.begin(), b.end());
         return out;
     }},
    {"no_last_end", [](const Bytes& b) { return Bytes(b.begin(), b.end() - 1); }},
};

class YaffLineEnds : public ::testing::TestWithParam<Variant> {};

TEST_P(YaffLineEnds, ReadAsTheFileWithLineFeeds) {
    for (const FixtureCase& c : fixtureCases) {
        const Bytes text = GetParam().make(yaffFixture(std::string(c.name) + ".yaff"));
        EXPECT_TRUE(isYaff(text)) << c.name;
        YaffRead read;
        FontError error;
        ASSERT_TRUE(readYaff(text, read, error))
            << c.name << ": " << error.where << ": " << error.what << " (" << error.detail << ")";
        expectFonts(read, c);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, YaffLineEnds, ::testing::ValuesIn(variants),
                         [](const auto& info) { return testName(info.param.name); });

// ---- Refusals: where and what.

std::string rows(int n, const std::string& row = "........") {
    std::string s;
    for (int k = 0; k < n; k++)
        s += "    " + row + "\n";
    return s;
}

struct Refusal {
    const char* name;
    std::string text;
    std::string where, what;
    Cells cells = Cells::usable;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

std::string manyFonts(int n) {
    std::string s;
    for (int k = 0; k < n; k++)
        s += (k ? "---\n" : "") + std::string("0x41:\n") + rows(8);
    return s;
}

const Refusal refusals[] = {
    {"empty", "", "line 1", "no glyphs"},
    {"properties_alone", "encoding: cp437\nname: x\n", "line 1", "no glyphs"},
    {"nothing_after_separator", "0x41:\n" + rows(8) + "---\n", "line 11", "no glyphs"},
    {"only_empty_glyphs", "0x41:\n    -\n", "line 1", "no glyph with rows"},
    {"control_character", "0x41:\n" + rows(2) + "    ...\x01....\n", "line 4", "control character"},
    {"not_utf8", "# caf\xE9\n0x41:\n" + rows(8), "line 1", "not UTF-8"},
    {"noncharacter", "# \xEF\xBF\xBE\n0x41:\n" + rows(8), "line 1", "noncharacter"},
    {"line_too_long", "0x41:\n" + rows(1, std::string(1021, '.')), "line 2", "line too long"},
    {"too_tall", "0x41:\n" + rows(33), "line 34", "glyph too large"},
    {"too_wide", "0x41:\n" + rows(1, std::string(33, '.')), "line 2", "glyph too large"},
    {"rows_unequal", "0x41:\n" + rows(3) + rows(1, ".......") + rows(4), "line 5", "bad glyph"},
    {"indents_unequal", "0x41:\n" + rows(3) + "\t........\n" + rows(4), "line 5",
     "glyph rows not in line"},
    {"bad_row_character", "0x41:\n" + rows(3) + rows(1, "...#....") + rows(4), "line 5",
     "bad glyph row"},
    {"dash_with_rows", "0x41:\n    -\n" + rows(8), "line 3", "bad glyph"},
    {"rows_after_blank", "0x41:\n" + rows(4) + "\n" + rows(4), "line 7",
     "glyph rows after a blank line"},
    {"width_7", "0x41:\n" + rows(8, "......."), "line 2", "width 7"},
    {"height_12", "0x41:\n" + rows(12), "line 2", "height 12"},
    {"width_4_fitted", "0x41:\n" + rows(8, "...."), "line 2", "width 4", Cells::fittable},
    {"another_size", "0x41:\n" + rows(8) + "0x42:\n" + rows(16), "line 11",
     "glyph of another size"},
    {"label_at_end", "0x41:\n" + rows(8) + "0x42:\n", "line 10", "no glyph"},
    {"label_then_blank", "0x41:\n\n" + rows(8), "line 2", "no glyph"},
    {"label_then_property", "0x41:\nname: x\n" + rows(8), "line 2", "no glyph"},
    {"property_after_glyphs", "0x41:\n" + rows(8) + "name: x\n", "line 10",
     "property after the glyphs"},
    {"neither", "hello world\n", "line 1", "not a label, property or comment"},
    {"indented_first", rows(8), "line 1", "indented line out of place"},
    {"bad_hex", "0x4G:\n" + rows(8), "line 1", "bad codepoint"},
    {"sequence_above_255", "1, 300:\n" + rows(8), "line 1", "bad codepoint"},
    {"codepoint_above_32_bits", "4294967296:\n" + rows(8), "line 1", "bad codepoint"},
    {"beyond_unicode", "u+110000:\n" + rows(8), "line 1", "bad character label"},
    {"surrogate", "u+D800:\n" + rows(8), "line 1", "bad character label"},
    {"quote_not_closed", "'ab:\n" + rows(8), "line 1", "bad character label"},
    {"not_a_label", "a+b:\n" + rows(8), "line 1", "not a label"},
    {"glyph_property_out_of_place", "0x41:\n" + rows(8) + "\n  tracking: 1\n", "line 11",
     "indented line out of place"},
    {"too_many_labels",
     [] {
         std::string s;
         for (int k = 0; k < 1025; k++)
             s += "u+" + std::to_string(1000 + k) + ":\n";
         return s + rows(8);
     }(),
     "line 1025", "too many labels"},
    {"too_many_fonts", manyFonts(49), "line 481", "too many fonts"},
};

class YaffRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(YaffRefusal, SaysWhereAndWhat) {
    const Refusal& r = GetParam();
    YaffRead read;
    FontError error;
    ASSERT_FALSE(readYaff(textBytes(r.text), read, error, r.cells));
    EXPECT_EQ(error.where, r.where);
    EXPECT_EQ(error.what, r.what) << error.detail;
}

INSTANTIATE_TEST_SUITE_P(Refusals, YaffRefusal, ::testing::ValuesIn(refusals), caseName);

TEST(YaffRead, FittableCellsAreKeptAtTheLeft) {
    YaffRead read;
    FontError error;
    ASSERT_TRUE(readYaff(textBytes("0x41:\n" + rows(12, "@@@@@")), read, error, Cells::fittable))
        << error.what;
    ASSERT_EQ(read.fonts.size(), 1u);
    EXPECT_EQ(read.fonts[0].font.height, 12);
    EXPECT_EQ(read.fonts[0].font.glyphs, Bytes(12, 0xF8));
}

TEST(YaffRead, EncodingNames) {
    const struct {
        const char* value;
        std::optional<uint16_t> codepage;
        GlyphCodes codes;
        std::vector<std::string> leftOut;
    } cases[] = {
        {"cp850", 850, GlyphCodes::bytes, {}},
        {"CP-850", 850, GlyphCodes::bytes, {}},
        {"oem-437", 437, GlyphCodes::bytes, {}},
        {"IBM852", 852, GlyphCodes::bytes, {}},
        {"30033", 30033, GlyphCodes::bytes, {}},
        {"unicode", std::nullopt, GlyphCodes::unicode, {}},
        {"iso8859-1", std::nullopt, GlyphCodes::bytes, {"property encoding"}},
        {"cp65536", std::nullopt, GlyphCodes::bytes, {"property encoding"}},
    };
    for (const auto& c : cases) {
        YaffRead read;
        FontError error;
        ASSERT_TRUE(readYaff(textBytes("encoding: " + std::string(c.value) + "\n0x41:\n" + rows(8)),
                             read, error))
            << c.value << ": " << error.what;
        EXPECT_EQ(read.fonts.at(0).codepage, c.codepage) << c.value;
        EXPECT_EQ(read.fonts[0].font.codes, c.codes) << c.value;
        EXPECT_EQ(read.leftOut, c.leftOut) << c.value;
    }
}

// A byte given by two glyphs keeps the first; the second is told as left out.
TEST(YaffRead, AByteGivenTwiceKeepsTheFirst) {
    YaffRead read;
    FontError error;
    ASSERT_TRUE(
        readYaff(textBytes("0x41:\n" + rows(8, "@.......") + "\n65:\n" + rows(8)), read, error));
    int missing = 0;
    const BitmapFont placed = placeOnCodePage(read.fonts.at(0).font, 437, missing);
    EXPECT_EQ(Bytes(placed.glyphs.begin() + 0x41 * 8, placed.glyphs.begin() + 0x42 * 8),
              Bytes(8, 0x80));
    EXPECT_EQ(read.leftOut, std::vector<std::string>{"1 glyph of a byte given before"});
}

TEST(YaffKind, TextOfOtherKindsIsNotYaff) {
    const char* const others[] = {
        "STARTFONT 2.1\nFONT x\n",
        "0041:00000000000000000000000000000000\n",
        "name: a letter\n\nDear reader,\n    the rows below are not a glyph.\n",
        "    ....\n",
    };
    for (const char* text : others)
        EXPECT_FALSE(isYaff(textBytes(text))) << text;
    EXPECT_FALSE(isYaff(readFile(fixture("EGA.CPI"))));
}

// ---- Writing.

// A code page's 256 glyphs, each byte's glyph its byte in every row.
YaffFont numberedFont(std::optional<uint16_t> codepage, int height, std::string device) {
    YaffFont y;
    y.codepage = codepage;
    y.device = std::move(device);
    y.font.height = height;
    for (int b = 0; b < 256; b++)
        for (int r = 0; r < height; r++)
            y.font.glyphs.push_back(uint8_t(b));
    return y;
}

std::string written(const std::vector<YaffFont>& fonts) {
    const Bytes b = writeYaff(fonts);
    return std::string(b.begin(), b.end());
}

TEST(YaffWrite, LabelsAreTheByteAndTheCharacterItShows) {
    const std::string text = written({numberedFont(437, 8, "EGA     ")});
    EXPECT_EQ(text.rfind("encoding: cp437\ndevice: EGA\n\n0x00:\n    ........\n", 0), 0u)
        << text.substr(0, 200);
    // A control code by its picture, a letter by itself, the no-break space by its code.
    EXPECT_NE(text.find("\n\n0x01:\nu+263A:\n    .......@\n"), std::string::npos);
    EXPECT_NE(text.find("\n\n0x41:\nu+0041:\n    .@.....@\n"), std::string::npos);
    EXPECT_NE(text.find("\n\n0xFF:\nu+00A0:\n    @@@@@@@@\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 13), "    @@@@@@@@\n");
    // Without a code page, the byte alone.
    EXPECT_NE(written({numberedFont(std::nullopt, 8, "")}).find("\n\n0x41:\n    .@.....@\n"),
              std::string::npos);
}

TEST(YaffWrite, DeviceNamesComeBackByteForByte) {
    const struct {
        std::string device, line;
    } cases[] = {
        {"EGA     ", "device: EGA\n"},
        {"LCD", "device: LCD\n"},
        {"        ", "device: \" \"\n"},
        {" LCD    ", "device: \" LCD\"\n"},
        {std::string("EGA\0\0\0\0\0", 8), "device: EGA\\x00\\x00\\x00\\x00\\x00\n"},
        {"A\"B\\C\xE9", "device: A\\x22B\\x5CC\\xE9\n"},
    };
    for (const auto& c : cases) {
        const Bytes text = writeYaff({numberedFont(850, 14, c.device)});
        const std::string s(text.begin(), text.end());
        EXPECT_NE(s.find("\n" + c.line), std::string::npos) << s.substr(0, 80);
        YaffRead read;
        FontError error;
        ASSERT_TRUE(readYaff(text, read, error)) << error.what;
        std::string back = read.fonts.at(0).device;
        back.resize(8, ' ');
        std::string want = c.device;
        want.resize(8, ' ');
        EXPECT_EQ(back, want);
    }
}

// Every font of every fixture FONT file out as yaff and back: code pages, device names, heights
// in their order and every glyph the same, and nothing in the text left out.
TEST(YaffWrite, EveryFixtureFontSetComesBack) {
    const std::vector<FixtureFont> all = fixtureFonts();
    ASSERT_FALSE(all.empty()) << "no fixtures at " VORLA_FIXTURES;
    std::vector<std::string> files;
    for (const FixtureFont& f : all)
        if (files.empty() || files.back() != f.file) files.push_back(f.file);
    for (const std::string& file : files) {
        std::vector<YaffFont> fonts;
        for (const FilePage& page : readFontFileChain(readFile(fixture(file))).pages)
            for (const FileFont& f : page.fonts) {
                YaffFont y;
                y.codepage = page.number;
                y.device.assign(page.entryRest.begin() + 4, page.entryRest.begin() + 12);
                y.font.height = f.height;
                y.font.glyphs = f.bitmap;
                fonts.push_back(std::move(y));
            }
        const Bytes text = writeYaff(fonts);
        EXPECT_TRUE(isYaff(text)) << file;
        YaffRead read;
        FontError error;
        ASSERT_TRUE(readYaff(text, read, error))
            << file << ": " << error.where << ": " << error.what;
        EXPECT_TRUE(read.leftOut.empty()) << file << ": " << read.leftOut.front();
        ASSERT_EQ(read.fonts.size(), fonts.size()) << file;
        for (std::size_t k = 0; k < fonts.size(); k++) {
            const YaffFont& back = read.fonts[k];
            EXPECT_EQ(back.codepage, fonts[k].codepage) << file << " font " << k;
            EXPECT_EQ(back.device + std::string(8 - back.device.size(), ' '), fonts[k].device)
                << file << " font " << k;
            ASSERT_EQ(back.font.height, fonts[k].font.height) << file << " font " << k;
            int missing = 0;
            EXPECT_EQ(placeOnCodePage(back.font, *back.codepage, missing).glyphs,
                      fonts[k].font.glyphs)
                << file << " font " << k;
            EXPECT_EQ(missing, 0) << file << " font " << k;
        }
    }
}

} // namespace

namespace {

// ---- Into a font set, and vorla-convert.

TEST(YaffCodePages, ASecondDeviceNameIsToldAndTheFirstKept) {
    YaffRead read;
    FontError error;
    const std::string a = "encoding: cp850\ndevice: EGA\n0x41:\n" + rows(8);
    const std::string b = "encoding: cp850\ndevice: LCD\n0x41:\n" + rows(16);
    ASSERT_TRUE(readYaff(textBytes(a + "---\n" + b), read, error)) << error.what;
    std::vector<CodePageFonts> pages;
    std::vector<std::string> leftOut;
    ASSERT_TRUE(yaffCodePages(read, 0, pages, leftOut, error)) << error.what;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].device, "EGA");
    ASSERT_EQ(pages[0].fonts.size(), 2u);
    EXPECT_EQ(leftOut, std::vector<std::string>{"device LCD of code page 850"});
}

TEST_F(ScratchTest, ConverterTakesAYaffFileAsAFontFile) {
    const std::string in = put("set.yaff", yaffFixture("set.yaff"));
    ConvertReport r = convert({in}, path("out.cpi"), {850});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.notes, std::vector<std::string>{in + ": left out: comments"});
    const FontFile file = readFontFileChain(readFile(path("out.cpi")));
    ASSERT_EQ(file.pages.size(), 1u);
    EXPECT_EQ(file.pages[0].number, 850);
    EXPECT_EQ(
        std::string(file.pages[0].entryRest.begin() + 4, file.pages[0].entryRest.begin() + 12),
        "LCD     ");
    ASSERT_EQ(file.pages[0].fonts.size(), 1u);
    EXPECT_EQ(file.pages[0].fonts[0].height, 14);
    // A code page that no font of the file names is not there to be taken.
    r = convert({in}, path("out.cpi"), {852});
    EXPECT_EQ(r.status, convertDamaged);
    EXPECT_EQ(r.error, "no input has code page 852 (they hold 437, 850)");
}

TEST_F(ScratchTest, ConverterKnowsAYaffFileByItsNameWhenItsTextSaysNothing) {
    const std::string in = put("empty.yaff", {});
    const ConvertReport r = convert({in}, path("out.cpi"));
    EXPECT_EQ(r.status, convertDamaged);
    EXPECT_EQ(r.error, in + ": line 1: no glyphs");
}

// A FONT file converted keeps its code pages' device names.
TEST_F(ScratchTest, ConverterKeepsDeviceNames) {
    Bytes cpi = readFile(fixture("EGA2KOI.CPI"));
    const FontFile file = readFontFileChain(cpi);
    std::memcpy(&cpi[file.pages[1].cpehAt + 8], "LCD     ", 8);
    const std::string in = put("LCD.CPI", cpi);
    const ConvertReport r = convert({in}, path("out.cpi"));
    ASSERT_EQ(r.status, 0) << r.error;
    const FontFile out = readFontFileChain(readFile(path("out.cpi")));
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(out.pages[0].entryRest, file.pages[0].entryRest);
    EXPECT_EQ(std::string(out.pages[1].entryRest.begin() + 4, out.pages[1].entryRest.begin() + 12),
              "LCD     ");
}

} // namespace
