// Every font of every fixture file, out to each other format and back through the converter:
// the same glyph bytes come back, and what the files hold is what the code page's table says.
#include "format_test_util.h"

#include "formats/code_page_font.h"
#include "formats/psf.h"

#include <png.h>

namespace {

using namespace fonttest;

// The value iconvChar gives for an undefined byte or an unknown code page. It lies above 0x10FFFF,
// the last Unicode character, so it cannot be mistaken for one.
constexpr char32_t none = 0xFFFFFFFF;

// Probes with the byte of 'A': when iconv knows no such code page, every byte gives none.
bool hasTable(uint16_t cp) { return iconvChar(cp, 0x41) != none; }

struct Way {
    const char* name;
    const char* extension;
    OutputFormat format;
    bool byteValues;
};
// psf1 and psf2 share the extension .psf, so psf1 has to name its format. Each name ends up in a
// test name, so it must be unique here and hold only letters, digits or underscores.
const Way ways[] = {
    {"psf2", ".psf", OutputFormat::byName, false},
    {"psf2gz", ".psf.gz", OutputFormat::byName, false},
    {"psf1", ".psf", OutputFormat::psf1, false},
    {"bdf", ".bdf", OutputFormat::byName, false},
    {"bdfBytes", ".bdf", OutputFormat::byName, true},
    {"png", ".png", OutputFormat::byName, false},
};

struct Case {
    FixtureFont font;
    Way way;
};
// GoogleTest finds this by argument-dependent lookup and prints the short name in place of the
// object's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << nameOf(c.font) << "_" << c.way.name; }

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const FixtureFont& f : fixtureFonts())
        for (const Way& w : ways)
            out.push_back({f, w});
    // An empty list would instantiate no test at all, and a missing fixture folder would go
    // unnoticed. The height of 0 is what the first assertion of the test catches.
    if (out.empty()) out.push_back({{"none", 0, 0, {}}, ways[0]}); // fails: no fixtures
    return out;
}

class RoundTrip : public ScratchTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RoundTrip, SameGlyphsBack) {
    const Case& c = GetParam();
    ASSERT_NE(c.font.height, 0) << "no fixtures at " VORLA_FIXTURES;
    ConvertRequest out;
    out.inputs = {fixture(c.font.file)};
    out.output = path(std::string("font") + c.way.extension);
    out.format = c.way.format;
    out.codepages = {c.font.codepage};
    out.heights = {c.font.height};
    out.byteValues = c.way.byteValues;
    const ConvertReport there = convertFonts(out, convertFiles);
    ASSERT_EQ(there.status, 0) << there.error;

    // No height is given on the way back, so the height compared below has to come from the
    // intermediate file. byteValues is the same in both directions, so that the file is read by
    // the convention it was written with.
    ConvertRequest back;
    back.inputs = {out.output};
    back.output = path("back.cpi");
    back.codepages = {c.font.codepage};
    back.byteValues = c.way.byteValues;
    const ConvertReport again = convertFonts(back, convertFiles);
    ASSERT_EQ(again.status, 0) << again.error;
    // A glyph that is blank in the fixture would still compare equal after being lost, so the
    // notes are searched as well as the bytes.
    for (const std::string& note : again.notes)
        EXPECT_EQ(note.find("left blank"), std::string::npos) << note;

    // loaded() frees the global font set again before returning, which the allocation check in
    // TearDown relies on.
    const std::vector<ReadCodepage> cps = loaded(path("back.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    EXPECT_EQ(cps[0].codepage, c.font.codepage);
    ASSERT_EQ(cps[0].fonts.size(), 1u);
    EXPECT_EQ(cps[0].fonts[0].height, c.font.height);
    EXPECT_EQ(cps[0].fonts[0].bitmap, c.font.glyphs);
}

// Font and way together make the name unique, as in EGA_850_14_png.
INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip, ::testing::ValuesIn(cases()), [](const auto& info) {
    return nameOf(info.param.font) + "_" + info.param.way.name;
});

// The test's own reading of a PSF2 Unicode table: the characters of each glyph.
std::vector<Chars> psf2Table(const Bytes& b) {
    std::vector<Chars> table;
    const uint32_t header = read32(b, 8), count = read32(b, 16), size = read32(b, 20);
    // The table follows the glyphs: with a 32-byte header and 256 glyphs of 16 bytes it starts at
    // 4128.
    std::size_t p = header + std::size_t(count) * size;
    Chars chars;
    while (p < b.size()) {
        const uint8_t c = b[p++];
        // 0xFF never occurs in UTF-8, so it can end a glyph's entry. An empty entry is pushed too,
        // which keeps the index equal to the glyph number; an entry without its 0xFF is dropped
        // and shows up in the caller's size check.
        if (c == 0xFF) {
            table.push_back(chars);
            chars.clear();
            continue;
        }
        // The lead byte tells how many bytes follow and how many of its own bits count. For E2 96
        // 91, extra is 2 and the mask 0x0F, so u goes from 0x02 to 0x96 to 0x2591.
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t u = extra ? c & (0x3F >> extra) : c;
        for (int k = 0; k < extra && p < b.size(); k++)
            u = u << 6 | (b[p++] & 0x3F);
        chars.push_back(u);
    }
    return table;
}

class Psf2Table : public ScratchTest, public ::testing::WithParamInterface<FixtureFont> {};

// For each byte: the library's character first; a control code may add its picture; a byte
// the library leaves undefined keeps its place by the console's direct code.
TEST_P(Psf2Table, HoldsEachBytesCharacter) {
    const FixtureFont& f = GetParam();
    ASSERT_NE(f.height, 0) << "no fixtures at " VORLA_FIXTURES;
    const ConvertReport r = convert({fixture(f.file)}, path("f.psf"), {f.codepage}, {f.height});
    ASSERT_EQ(r.status, 0) << r.error;
    const Bytes b = readFile(path("f.psf"));
    ASSERT_EQ(read32(b, 12), 1u) << "no table flag";
    const std::vector<Chars> table = psf2Table(b);
    ASSERT_EQ(table.size(), 256u);
    for (int byte = 0; byte < 256; byte++) {
        const char32_t c = iconvChar(f.codepage, uint8_t(byte));
        ASSERT_FALSE(table[byte].empty()) << byte;
        // An undefined byte such as 0x82 is expected as 0xF082.
        EXPECT_EQ(table[byte][0], c == none ? 0xF000 + char32_t(byte) : c) << byte;
        // none is neither below 0x20 nor 0x7F, so an undefined byte may have its direct code and
        // nothing more.
        const bool control = c < 0x20 || c == 0x7F;
        EXPECT_LE(table[byte].size(), control ? 2u : 1u) << byte;
    }
}

std::vector<FixtureFont> tabledFonts() {
    std::vector<FixtureFont> out;
    // Without hasTable, a page unknown to the library would be expected to give 0xF041 for 'A',
    // where the converter writes the plain letter.
    for (const FixtureFont& f : fixtureFonts())
        if (f.height == 16 && hasTable(f.codepage)) out.push_back(f);
    if (out.empty()) out.push_back({"none", 0, 0, {}});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Psf2Table, ::testing::ValuesIn(tabledFonts()),
                         [](const auto& info) { return nameOf(info.param); });

// A code page the library has no table for: the PSF's table has ASCII alone, and says so.
TEST_F(ScratchTest, CodePageWithoutATableGivesAPsfOfAsciiAlone) {
    const ConvertReport r = convert({fixture("EGA17.CPI")}, path("f.psf"), {30033}, {16});
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "there is no character table for code page 30033: the PSF file's "
                          "Unicode table has its ASCII characters alone");
    BitmapFont back;
    FontError error;
    ASSERT_TRUE(readPsf(readFile(path("f.psf")), back, error)) << error.what;
    ASSERT_EQ(back.code.size(), 256u);
    EXPECT_EQ(back.code[0x41], std::vector<char32_t>{U'A'});
    EXPECT_EQ(back.code[0x7E], std::vector<char32_t>{U'~'});
    // Beyond ASCII the byte keeps its place through the direct code.
    EXPECT_EQ(back.code[0x82], std::vector<char32_t>{directGlyphBase + 0x82});
}

// The sample line: each character's glyph where it stands, blank for one the code page lacks.
TEST_F(ScratchTest, SampleTextShowsEachCharactersGlyph) {
    // Nine characters, of which only the last, the euro sign, is missing from code page 850; hence
    // the single note below.
    const std::u32string text = U"A\u00e9\u2591\u00bd x\u00df\u00a7\u20ac";
    std::string utf;
    for (char32_t c : text)
        utf += utf8(c);
    ConvertRequest r;
    r.inputs = {fixture("EGA.CPI")};
    r.output = path("line.png");
    r.codepages = {850};
    r.heights = {14};
    r.scale = 3;
    r.withText = true;
    r.text = utf;
    const ConvertReport report = convertFonts(r, convertFiles);
    ASSERT_EQ(report.status, 0) << report.error;
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_EQ(report.notes[0], "1 characters of the text are not in code page 850 and show as "
                               "blanks");

    Bytes glyphs;
    for (const FixtureFont& f : fixtureFonts())
        if (f.file == "EGA.CPI" && f.codepage == 850 && f.height == 14) glyphs = f.glyphs;
    ASSERT_FALSE(glyphs.empty());

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const Bytes png = readFile(path("line.png"));
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. Grey gives one byte per pixel, so a row is image.width
    // bytes long.
    image.format = PNG_FORMAT_GRAY;
    ASSERT_EQ(image.width, text.size() * 8 * 3);
    ASSERT_EQ(image.height, 14u * 3);
    Bytes pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    for (std::size_t k = 0; k < text.size(); k++) {
        // Stays -1 for a character the code page lacks, and its whole cell must then be unlit.
        int byte = -1;
        for (int b = 0; b < 256; b++)
            if (iconvChar(850, uint8_t(b)) == text[k]) byte = b;
        for (int row = 0; row < 14; row++)
            for (int col = 0; col < 8; col++) {
                // The top bit is the leftmost pixel. Testing byte first keeps -1 from indexing the
                // glyphs.
                const bool lit = byte >= 0 && (glyphs[byte * 14 + row] & (0x80 >> col));
                for (int d = 0; d < 9; d++) {
                    // Each glyph pixel is a 3 x 3 block that d walks through, and a character is
                    // 24 pixels wide. Character 2, row 5, column 3 with d = 7 is x = 48 + 9 + 1 =
                    // 58 and y = 15 + 2 = 17.
                    const std::size_t x = k * 24 + col * 3 + d % 3, y = row * 3 + d / 3;
                    // Lit pixels are the dark ones in the picture.
                    ASSERT_EQ(pixels[y * image.width + x] < 128, lit)
                        << "character " << k << " row " << row << " column " << col;
                }
            }
    }
}

} // namespace
