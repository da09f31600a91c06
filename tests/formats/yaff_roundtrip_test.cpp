// yaff round trips through vorla-convert: every fixture FONT file, and twenty of Debian's console
// fonts made FONT files of two code pages, out to yaff and back are the same FONT file byte for
// byte: code pages, device names, heights in their order, every glyph.
#include "case_names.h"
#include "format_test_util.h"

#include "formats/font_file.h"

namespace {

using namespace fonttest;

std::vector<std::string> fixtureFiles() {
    std::vector<std::string> files;
    for (const FixtureFont& f : fixtureFonts())
        if (files.empty() || files.back() != f.file) files.push_back(f.file);
    if (files.empty()) files.push_back("none"); // fails: no fixtures
    return files;
}

class YaffRoundTrip : public ScratchTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(YaffRoundTrip, AFixtureComesBackByteForByte) {
    const std::string in = fixture(GetParam());
    ConvertReport r = convert({in}, path("set.yaff"));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.notes, std::vector<std::string>{});
    r = convert({path("set.yaff")}, path("back.cpi"));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.notes, std::vector<std::string>{});
    const Bytes back = readFile(path("back.cpi"));
    // What the editor writes of the file as it read it: its records as they were.
    const Bytes original = readFile(in);
    const FontFileRead read = readFontFileBytes(original, nullptr);
    ASSERT_EQ(read.result.code, 0) << read.result.text;
    EXPECT_EQ(back, fontFileBytes(*read.set, Trailer::with));
    // And by the tests' own reader of the two files: each code page's entry (size, device,
    // number, reserved bytes), its fonts' headers in their order and their bitmaps.
    const FontFile was = readFontFileChain(original), is = readFontFileChain(back);
    ASSERT_EQ(is.pages.size(), was.pages.size());
    for (std::size_t i = 0; i < was.pages.size(); i++) {
        EXPECT_EQ(is.pages[i].entryRest, was.pages[i].entryRest) << "code page " << i;
        ASSERT_EQ(is.pages[i].fonts.size(), was.pages[i].fonts.size()) << "code page " << i;
        for (std::size_t s = 0; s < was.pages[i].fonts.size(); s++) {
            EXPECT_EQ(is.pages[i].fonts[s].header, was.pages[i].fonts[s].header);
            EXPECT_EQ(is.pages[i].fonts[s].bitmap, was.pages[i].fonts[s].bitmap);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, YaffRoundTrip, ::testing::ValuesIn(fixtureFiles()),
                         [](const auto& info) { return testName(info.param); });

// Of console-setup-linux: each family, all three heights, 256 and 512 glyphs, PSF 1 and 2.
const char* const consoleFonts[] = {
    "Lat15-Terminus16", "Lat15-VGA8",       "Lat15-Fixed14",       "Lat2-Terminus16", "Lat7-VGA14",
    "Lat38-VGA16",      "Uni2-VGA16",       "Uni3-Fixed16",        "FullGreek-VGA16", "Greek-VGA8",
    "CyrSlav-VGA14",    "CyrKoi-VGA16",     "FullCyrAsia-Fixed16", "Hebrew-VGA16",    "Arabic-VGA8",
    "Armenian-Fixed14", "Ethiopian-Goha16", "cp850-8x16",          "cp865-8x8",       "koi8-8x14",
};

class YaffConsoleRoundTrip : public ScratchTest,
                             public ::testing::WithParamInterface<const char*> {};

// As a FONT file of 437 and 850, then as yaff and back; and straight to yaff, the same.
TEST_P(YaffConsoleRoundTrip, AConsoleFontComesBackByteForByte) {
    const std::string psf = std::string("/usr/share/consolefonts/") + GetParam() + ".psf.gz";
    ASSERT_TRUE(fs::exists(psf)) << "run scripts/deps.sh test (it installs console-setup-linux)";
    ConvertReport r = convert({psf}, path("font.cpi"), {437, 850});
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_EQ(convert({path("font.cpi")}, path("font.yaff")).status, 0);
    r = convert({path("font.yaff")}, path("back.cpi"));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.notes, std::vector<std::string>{});
    const Bytes cpi = readFile(path("font.cpi"));
    EXPECT_EQ(readFile(path("back.cpi")), cpi);
    ASSERT_EQ(convert({psf}, path("straight.yaff"), {437, 850}).status, 0);
    EXPECT_EQ(readFile(path("straight.yaff")), readFile(path("font.yaff")));
}

INSTANTIATE_TEST_SUITE_P(Debian, YaffConsoleRoundTrip, ::testing::ValuesIn(consoleFonts),
                         [](const auto& info) { return testName(info.param); });

// As a user runs it: the line that says what was written, and the text of a glyph.
TEST_F(ScratchTest, TheProgramWritesAFontFileAsYaff) {
    const Outcome r = run({fixture("EGA2KOI.CPI"), path("KOI.yaff")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "vorla-convert: " + fixture("EGA2KOI.CPI") + " -> " + path("KOI.yaff") +
                         " (yaff, code pages 878, 63342)\n");
    EXPECT_EQ(r.err, "");
    const Bytes b = readFile(path("KOI.yaff"));
    const std::string text(b.begin(), b.end());
    EXPECT_EQ(text.rfind("encoding: cp878\ndevice: EGA\n\n0x00:\n", 0), 0u);
    // KOI8-R's 0xC1 is а; each code page's three heights are fonts of their own, six in all.
    EXPECT_NE(text.find("\n\n0xC1:\nu+0430:\n"), std::string::npos);
    std::size_t separators = 0;
    for (std::size_t at = text.find("\n---\n"); at != std::string::npos;
         at = text.find("\n---\n", at + 1))
        separators++;
    EXPECT_EQ(separators, 5u);
}

} // namespace
