// Fonts through FreeType, on the fonts of Debian's packages that scripts/deps.sh installs for the
// tests: TrueType rendered into console cells, set beside what otf2bdf makes of the same font at
// the same size, with box-drawing lines that join; X11's PCF and Terminus's OpenType bitmaps
// read as the bitmaps they hold; damaged files refused with FreeType's reason.
#include "case_names.h"
#include "freetype_fixtures.h"
#include "run_program.h"
#include "scratch_folder.h"

#include "convert/fit.h"
#include "formats/bdf.h"
#include "formats/bitmap_strikes.h"
#include "formats/box_drawing.h"
#include "formats/psf.h"
#include "formats/scalable_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace freetypetest;

std::vector<char32_t> lettersAndDigits() {
    std::vector<char32_t> out;
    for (char32_t c = '0'; c <= '9'; c++)
        out.push_back(c);
    for (char32_t c = 'A'; c <= 'Z'; c++)
        out.push_back(c), out.push_back(c - 'A' + 'a');
    return out;
}

// Printable ASCII and every box-drawing and block character.
std::vector<char32_t> asciiAndBoxes() {
    std::vector<char32_t> out;
    for (char32_t c = 0x20; c < 0x7F; c++)
        out.push_back(c);
    for (char32_t c = firstBoxCharacter; c <= lastBoxCharacter; c++)
        out.push_back(c);
    return out;
}

// The glyph of each character of a font whose glyphs carry one.
std::map<char32_t, Bytes> byCharacter(const BitmapFont& font) {
    std::map<char32_t, Bytes> out;
    const auto h = std::size_t(font.height);
    for (std::size_t g = 0; g < font.numGlyphs(); g++)
        for (char32_t ch : font.code[g])
            out.emplace(ch, Bytes(font.glyphs.begin() + long(g * h),
                                  font.glyphs.begin() + long((g + 1) * h)));
    return out;
}

std::string picture(const Bytes& glyph) {
    std::string s;
    for (uint8_t row : glyph) {
        for (int c = 0; c < 8; c++)
            s += row & (0x80 >> c) ? '#' : '.';
        s += '\n';
    }
    return s;
}

bool render(const std::string& path, int height, const std::vector<char32_t>& chars,
            RenderedFont& out, int pixelSize = 0) {
    const Bytes data = fileBytes(path);
    if (data.empty()) {
        ADD_FAILURE() << path << " is missing: " << packages;
        return false;
    }
    ScalableRendering how;
    how.height = height;
    how.pixelSize = pixelSize;
    how.baseline = baselineRow(height);
    how.characters = chars;
    FontError error;
    if (!renderScalableFont(data, how, out, error)) {
        ADD_FAILURE() << path << ": " << error.where << ": " << error.what << " " << error.detail;
        return false;
    }
    return true;
}

// A glyph as otf2bdf gives it: its advance, its box from the origin and its rows of bits.
struct BdfGlyph {
    int advance = 0, width = 0, height = 0, x = 0, y = 0;
    std::vector<uint32_t> rows;
};
std::map<char32_t, BdfGlyph> bdfGlyphs(const std::string& text) {
    std::map<char32_t, BdfGlyph> out;
    std::istringstream in(text);
    std::string word;
    long code = -1;
    BdfGlyph g;
    while (in >> word) {
        if (word == "ENCODING") {
            in >> code;
        } else if (word == "DWIDTH") {
            int dy;
            in >> g.advance >> dy;
        } else if (word == "BBX") {
            in >> g.width >> g.height >> g.x >> g.y;
        } else if (word == "BITMAP") {
            g.rows.clear();
            for (std::string row; in >> row && row != "ENDCHAR";)
                g.rows.push_back(uint32_t(std::stoul(row, nullptr, 16)));
            out[char32_t(code)] = g;
        }
    }
    return out;
}

// otf2bdf's glyph placed in the cell as the reader places its own: at its advance's middle,
// moved in where it would stand out of the cell, on the same baseline.
Bytes placed(const BdfGlyph& g, int height, int baseline) {
    Bytes cell(std::size_t(height), 0);
    const int bits = (g.width + 7) / 8 * 8;
    int x0 = std::max(0, (8 - g.advance) / 2) + g.x;
    if (g.width <= 8) x0 = std::clamp(x0, 0, 8 - g.width);
    const int y0 = baseline + 1 - (g.y + g.height);
    for (int r = 0; r < int(g.rows.size()); r++)
        for (int c = 0; c < g.width; c++)
            if (g.rows[std::size_t(r)] >> (bits - 1 - c) & 1) {
                const int row = y0 + r, col = x0 + c;
                if (row >= 0 && row < height && col >= 0 && col < 8)
                    cell[std::size_t(row)] |= uint8_t(0x80 >> col);
            }
    return cell;
}

// What lies on each edge of a cell: the top and bottom rows, the left and right columns.
struct Edges {
    uint8_t top, bottom;
    uint32_t left, right; // bit r for row r
    bool operator==(const Edges&) const = default;
};
Edges edgesOf(const Bytes& g) {
    Edges e{g.front(), g.back(), 0, 0};
    for (std::size_t r = 0; r < g.size(); r++) {
        e.left |= uint32_t(g[r] >> 7 & 1) << r;
        e.right |= uint32_t(g[r] & 1) << r;
    }
    return e;
}

struct ScalableCase {
    std::string name, path;
    int height, pixelSize, baseline;
    std::string unlikeOtf2bdf; // letters the two hint apart (see below)
};
void PrintTo(const ScalableCase& c, std::ostream* os) { *os << c.name; }

// The sizes are the largest whose advance fits 8 pixels and whose ascent and descent fit the
// height; the baseline is the usual row of the height, but where the glyphs' pixels would leave
// the cell there: at 14 rows the descenders of DejaVu Sans Mono's and Noto Sans Mono's g, j, p, q
// and y are 3 rows, and 2 are left below row 11.
const ScalableCase scalableCases[] = {
    {"DejaVuSansMono_8", dejavu, 8, 6, 6, ""},
    {"DejaVuSansMono_14", dejavu, 14, 12, 10, ""},
    {"DejaVuSansMono_16", dejavu, 16, 13, 11, ""},
    {"LiberationMono_8", liberation, 8, 7, 6, "L"},
    {"LiberationMono_14", liberation, 14, 12, 11, "W"},
    {"LiberationMono_16", liberation, 16, 14, 11, "W"},
    {"NotoSansMono_8", noto, 8, 5, 6, ""},
    {"NotoSansMono_14", noto, 14, 10, 10, ""},
    {"NotoSansMono_16", noto, 16, 11, 11, ""},
};

class ScalableFontTest : public ::testing::TestWithParam<ScalableCase> {};

TEST_P(ScalableFontTest, FitsTheCellWithTheBaselineAtItsRow) {
    const ScalableCase& c = GetParam();
    RenderedFont out;
    ASSERT_TRUE(render(c.path, c.height, asciiAndBoxes(), out));
    EXPECT_EQ(out.pixelSize, c.pixelSize);
    EXPECT_EQ(out.clipped, 0);
    EXPECT_EQ(out.faces, 1);
    const std::map<char32_t, Bytes> glyphs = byCharacter(out.font);
    ASSERT_EQ(glyphs.size(), asciiAndBoxes().size());
    const Bytes& h = glyphs.at('H');
    int lowest = -1;
    for (int r = 0; r < c.height; r++)
        if (h[std::size_t(r)]) lowest = r;
    EXPECT_EQ(lowest, c.baseline) << picture(h);
    EXPECT_EQ(out.baseline, c.baseline);
}

TEST_P(ScalableFontTest, BoxDrawingLinesReachTheCellsEdgesAndJoin) {
    const ScalableCase& c = GetParam();
    RenderedFont out;
    ASSERT_TRUE(render(c.path, c.height, asciiAndBoxes(), out));
    const std::map<char32_t, Bytes> g = byCharacter(out.font);
    const Edges across = edgesOf(g.at(U'─')), down = edgesOf(g.at(U'│'));
    const Edges doubleAcross = edgesOf(g.at(U'═')), doubleDown = edgesOf(g.at(U'║'));
    // A line across reaches both sides at the same rows, and one down the top and the bottom
    // at the same columns; a crossing has both.
    EXPECT_NE(across.left, 0u);
    EXPECT_EQ(across.left, across.right);
    EXPECT_NE(down.top, 0);
    EXPECT_EQ(down.top, down.bottom);
    EXPECT_NE(doubleAcross.left, 0u);
    EXPECT_EQ(doubleAcross.left, doubleAcross.right);
    EXPECT_NE(doubleDown.top, 0);
    EXPECT_EQ(doubleDown.top, doubleDown.bottom);
    EXPECT_EQ(edgesOf(g.at(U'┼')), (Edges{down.top, down.bottom, across.left, across.right}))
        << picture(g.at(U'┼'));
    EXPECT_EQ(edgesOf(g.at(U'╬')),
              (Edges{doubleDown.top, doubleDown.bottom, doubleAcross.left, doubleAcross.right}))
        << picture(g.at(U'╬'));

    // Every solid line character shows on each edge nothing or one of the three lines, so it
    // joins whatever is drawn beside it.
    const Edges heavyAcross = edgesOf(g.at(U'━')), heavyDown = edgesOf(g.at(U'┃'));
    const std::set<uint32_t> sides{0, across.left, heavyAcross.left, doubleAcross.left};
    const std::set<uint8_t> ends{0, down.top, heavyDown.top, doubleDown.top};
    const std::set<char32_t> dashed{0x2504, 0x2505, 0x2506, 0x2507, 0x2508, 0x2509,
                                    0x250A, 0x250B, 0x254C, 0x254D, 0x254E, 0x254F};
    for (char32_t ch = 0x2500; ch <= 0x256C; ch++) {
        if (dashed.count(ch)) continue;
        const Edges e = edgesOf(g.at(ch));
        EXPECT_TRUE(sides.count(e.left) && sides.count(e.right) && ends.count(e.top) &&
                    ends.count(e.bottom))
            << "U+" << std::hex << unsigned(ch) << "\n"
            << picture(g.at(ch));
    }
}

// otf2bdf loads its glyphs with FreeType's default target, which FreeType's newer TrueType
// interpreter hints in one direction only, and then renders them in monochrome; its older
// interpreter hints fully, as the monochrome target always does, and is asked for here, so that
// what is compared is the glyphs and their place in the cell. A few letters still differ where
// a font's instructions ask which target they hint for.
TEST_P(ScalableFontTest, LettersAndDigitsAreOtf2bdfsPlacedInTheCell) {
    const ScalableCase& c = GetParam();
    RenderedFont out;
    ASSERT_TRUE(render(c.path, c.height, lettersAndDigits(), out));
    ScratchFolder scratch("vorla-otf2bdf");
    const std::string bdf = (scratch / "font.bdf").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; e++)
        env.push_back(*e);
    env.push_back("FREETYPE_PROPERTIES=truetype:interpreter-version=35");
    const ProgramOutcome made =
        runProgramCapturing("/usr/bin/otf2bdf", "otf2bdf",
                            {"-p", std::to_string(out.pixelSize), "-r", "72", "-l",
                             "48_57 65_90 97_122", "-o", bdf, c.path},
                            {"", &env, true});
    // otf2bdf ends with status 8 when it has written the whole font too: its output tells.
    std::map<char32_t, BdfGlyph> theirs = bdfGlyphs(
        std::string(reinterpret_cast<const char*>(fileBytes(bdf).data()), fileBytes(bdf).size()));
    const std::map<char32_t, Bytes> ours = byCharacter(out.font);
    std::string unlike;
    for (char32_t ch : lettersAndDigits()) {
        ASSERT_TRUE(theirs.count(ch)) << char(ch) << ": " << made.err << packages;
        const Bytes t = placed(theirs[ch], c.height, out.baseline);
        if (t != ours.at(ch)) unlike += char(ch);
    }
    EXPECT_EQ(unlike, c.unlikeOtf2bdf);
}

INSTANTIATE_TEST_SUITE_P(Debian, ScalableFontTest, ::testing::ValuesIn(scalableCases), caseName);

TEST(ScalableFont, TakesTheSizeAskedForAndCountsTheGlyphsItCuts) {
    RenderedFont out;
    ASSERT_TRUE(render(dejavu, 16, lettersAndDigits(), out, 24));
    EXPECT_EQ(out.pixelSize, 24);
    EXPECT_GT(out.clipped, 0);
}

TEST(ScalableFont, LeavesOutWhatTheFontLacksButDrawsEveryBoxCharacter) {
    RenderedFont out;
    // DejaVu Sans Mono has no CJK ideographs.
    ASSERT_TRUE(render(dejavu, 16, {U'A', 0x4E00, U'█', U'▒'}, out));
    const std::map<char32_t, Bytes> g = byCharacter(out.font);
    EXPECT_EQ(g.count(0x4E00), 0u);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g.at(U'█'), Bytes(16, 0xFF));
    for (int r = 0; r < 16; r++)
        EXPECT_EQ(g.at(U'▒')[std::size_t(r)], r % 2 ? 0xAA : 0x55);
}

class DamagedFontTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFontTest, IsRefusedWithFreeTypesReasonOrReadWhole) {
    const DamagedCase& c = GetParam();
    const Bytes data = c.bytes();
    ASSERT_GT(data.size(), 4u) << packages;
    FontError error;
    BitmapFont font;
    bool read;
    if (c.strikes) {
        ASSERT_TRUE(isBitmapStrikes(data));
        read = readStrike(data, 0, Cells::fittable, font, error);
    } else {
        ASSERT_TRUE(isScalableFont(data));
        ScalableRendering how;
        how.characters = lettersAndDigits();
        RenderedFont out;
        read = renderScalableFont(data, how, out, error);
        font = out.font;
    }
    if (!c.reason.empty()) {
        ASSERT_FALSE(read);
        EXPECT_EQ(error.where, "FreeType");
        EXPECT_EQ(error.detail, c.reason) << error.what;
        return;
    }
    ASSERT_TRUE(read) << error.what << " " << error.detail;
    ScalableRendering how;
    how.characters = lettersAndDigits();
    RenderedFont whole;
    ASSERT_TRUE(renderScalableFont(fileBytes(dejavu), how, whole, error));
    EXPECT_EQ(font.glyphs, whole.font.glyphs);
}

INSTANTIATE_TEST_SUITE_P(Hostile, DamagedFontTest, ::testing::ValuesIn(damagedCases), caseName);

TEST(BitmapStrikes, KnowTheirKindsByTheirFirstBytes) {
    const Bytes pcf = fileBytes(misc8x13), otb = fileBytes(terminusOtb), ttf = fileBytes(dejavu);
    ASSERT_FALSE(pcf.empty() || otb.empty() || ttf.empty()) << packages;
    EXPECT_TRUE(isBitmapStrikes(pcf));
    EXPECT_TRUE(isBitmapStrikes(otb)); // beside an empty outline table
    EXPECT_FALSE(isBitmapStrikes(ttf));
    EXPECT_TRUE(isScalableFont(ttf));
    EXPECT_FALSE(isScalableFont(otb));
    EXPECT_FALSE(isScalableFont(pcf));
}

// misc-fixed 8x13 as the independent pcf2bdf reads it, and then the project's BDF reader.
TEST(BitmapStrikes, Misc8x13IsThePcfsOwnGlyphs) {
    const Bytes pcf = fileBytes(misc8x13);
    ASSERT_FALSE(pcf.empty()) << packages;
    std::vector<Strike> strikes;
    FontError error;
    ASSERT_TRUE(strikesOf(pcf, strikes, error)) << error.what;
    ASSERT_EQ(strikes.size(), 1u);
    EXPECT_EQ(strikes[0].width, 8);
    EXPECT_EQ(strikes[0].height, 13);

    BitmapFont font;
    EXPECT_FALSE(readStrike(pcf, 0, Cells::usable, font, error));
    EXPECT_EQ(error.what, "glyphs 8 x 13");
    EXPECT_EQ(error.detail, "not 8, 14 or 16 high");
    ASSERT_TRUE(readStrike(pcf, 0, Cells::fittable, font, error)) << error.what;
    EXPECT_EQ(font.height, 13);
    EXPECT_EQ(font.codes, GlyphCodes::unicode);

    ScratchFolder scratch("vorla-pcf");
    const std::string plain = (scratch / "8x13.pcf").string(),
                      bdf = (scratch / "8x13.bdf").string();
    FILE* f = std::fopen(plain.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(pcf.data(), 1, pcf.size(), f);
    std::fclose(f);
    const ProgramOutcome made =
        runProgramCapturing("/usr/bin/pcf2bdf", "pcf2bdf", {"-o", bdf, plain});
    ASSERT_EQ(made.status, 0) << made.err << packages;
    BitmapFont reference;
    ASSERT_TRUE(readBdf(fileBytes(bdf), false, reference, error, Cells::fittable)) << error.what;
    const std::map<char32_t, Bytes> ours = byCharacter(font), theirs = byCharacter(reference);
    EXPECT_EQ(ours.size(), theirs.size());
    int unlike = 0;
    for (const auto& [ch, glyph] : theirs)
        unlike += !ours.count(ch) || ours.at(ch) != glyph;
    EXPECT_EQ(unlike, 0);
    EXPECT_GT(theirs.size(), 3000u);
}

// Terminus as OpenType bitmaps and as Debian's console fonts made from the same source.
TEST(BitmapStrikes, TerminusStrikesAreTerminusConsoleFonts) {
    const Bytes otb = fileBytes(terminusOtb);
    ASSERT_FALSE(otb.empty()) << packages;
    std::vector<Strike> strikes;
    FontError error;
    ASSERT_TRUE(strikesOf(otb, strikes, error)) << error.what;
    for (int height : {14, 16}) {
        SCOPED_TRACE(height);
        std::size_t k = 0;
        while (k < strikes.size() && strikes[k].height != height)
            k++;
        ASSERT_LT(k, strikes.size());
        BitmapFont strike, psf;
        ASSERT_TRUE(readStrike(otb, k, Cells::usable, strike, error)) << error.what;
        const Bytes console =
            fileBytes("/usr/share/consolefonts/Uni2-Terminus" + std::to_string(height) + ".psf.gz");
        ASSERT_FALSE(console.empty()) << packages;
        ASSERT_TRUE(readPsf(console, psf, error)) << error.what;
        // The console font gives many glyphs to characters it has no glyph of its own for
        // (━ drawn as ─): only a glyph's first character is its own.
        for (auto& codes : psf.code)
            codes.resize(std::min<std::size_t>(codes.size(), 1));
        const std::map<char32_t, Bytes> ours = byCharacter(strike), theirs = byCharacter(psf);
        int compared = 0;
        std::string unlike;
        for (const auto& [ch, glyph] : theirs) {
            if (!ours.count(ch)) continue;
            compared++;
            if (ours.at(ch) != glyph) unlike += std::to_string(unsigned(ch)) + " ";
        }
        EXPECT_GT(compared, 400);
        EXPECT_EQ(unlike, "");
    }
}

} // namespace
