// The Linux console's own fonts (Debian's console-setup-linux, which scripts/deps.sh installs
// for the tests): each of 8, 14 or 16 rows becomes code pages 437 and 850, and loads.
#include "case_names.h"
#include "format_test_util.h"

#include <map>

namespace {

using namespace fonttest;

const char* const consoleFonts = "/usr/share/consolefonts";

struct ConsoleFont {
    std::string path;
    int height = 0;   // 0: the folder is missing
    std::string name; // the test's
};
void PrintTo(const ConsoleFont& f, std::ostream* os) { *os << f.path; }

std::vector<ConsoleFont> fontsOf8To16() {
    std::vector<ConsoleFont> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(consoleFonts, ec)) {
        const std::string p = e.path().string();
        if (p.size() < 7 || p.compare(p.size() - 7, 7, ".psf.gz") != 0) continue;
        const PsfCell cell = psfCell(p);
        if (cell.width == 8 && usableHeight(cell.height)) out.push_back({p, cell.height, ""});
    }
    std::sort(out.begin(), out.end(),
              [](const ConsoleFont& a, const ConsoleFont& b) { return a.path < b.path; });
    if (out.empty()) out.push_back({consoleFonts, 0, ""});
    // Any package may put fonts here, named alike but for their dots (console-data's gr.f14 and
    // gr.f16): the whole name but the ".psf.gz" they all have makes the test's.
    std::vector<std::string> files;
    for (const ConsoleFont& f : out) {
        const std::string n = fs::path(f.path).filename().string();
        files.push_back(n.ends_with(".psf.gz") ? n.substr(0, n.size() - 7) : n);
    }
    const std::vector<std::string> names = fileTestNames(files);
    for (std::size_t i = 0; i < out.size(); i++)
        out[i].name = names[i];
    return out;
}

class ConsoleFontTest : public ScratchTest, public ::testing::WithParamInterface<ConsoleFont> {};

TEST_P(ConsoleFontTest, BecomesCodePages437And850AndLoads) {
    const ConsoleFont& f = GetParam();
    ASSERT_NE(f.height, 0) << "no console fonts of 8, 14 or 16 rows in " << consoleFonts
                           << ": run scripts/deps.sh test (it installs console-setup-linux)";
    const ConvertReport r = convert({f.path}, path("out.cpi"), {437, 850});
    ASSERT_EQ(r.status, 0) << r.error;
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 2u);
    // A font with an "A" (not a Braille font) has it in place in both: a blank one would mean
    // a wrong placement.
    const bool hasA = psfHasChar(f.path, U'A');
    for (const ReadCodepage& cp : cps) {
        ASSERT_EQ(cp.fonts.size(), 1u);
        EXPECT_EQ(cp.fonts[0].height, f.height);
        if (hasA) {
            EXPECT_NE(Bytes(f.height, 0), Bytes(cp.fonts[0].bitmap.begin() + 0x41 * f.height,
                                                cp.fonts[0].bitmap.begin() + 0x42 * f.height));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, ConsoleFontTest, ::testing::ValuesIn(fontsOf8To16()), caseName);

// The command that the README gives, as a user types it.
TEST_F(ScratchTest, TerminusToThreeDosCodePages) {
    const std::string in = std::string(consoleFonts) + "/Lat15-Terminus16.psf.gz";
    ASSERT_TRUE(fs::exists(in)) << "run scripts/deps.sh test (it installs console-setup-linux)";
    const Outcome r = run({in, "--codepage", "437,850,852", path("TERM.CPI")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "vorla-convert: " + in + " -> " + path("TERM.CPI") +
                         " (FONT file, code pages 437, 850, 852)\n");
    // One warning line counts the glyphs the font lacks, code page by code page.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(r.err.rfind("vorla-convert: warning: glyphs left blank, the input having none for "
                          "their characters: ",
                          0),
              0u)
        << r.err;
    const std::vector<ReadCodepage> cps = loaded(path("TERM.CPI"));
    ASSERT_EQ(cps.size(), 3u);
    EXPECT_EQ(cps[2].codepage, 852u);
}

} // namespace
