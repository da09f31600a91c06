// Fonts of any cell up to 32 x 32 converted as they are between the kinds that hold them: PSF,
// BDF, hex (8 and 16 wide) and PNG sheets.
#include "format_test_util.h"

#include "formats/bdf.h"
#include "formats/font_kinds.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"
#include "formats/unifont_hex.h"

#include <zlib.h>

namespace {

using namespace fonttest;

// Every pixel of a row, the last column's too, in a pattern that differs from glyph to glyph.
BitmapFont patterned(int width, int height, int count) {
    BitmapFont f;
    f.width = width;
    f.height = height;
    f.glyphs.assign(std::size_t(count) * f.glyphBytes(), 0);
    for (int g = 0; g < count; g++)
        for (int r = 0; r < height; r++)
            for (int x = 0; x < width; x++)
                if ((g + r * 3 + x * 5) % 7 < 3 || x == width - 1)
                    f.glyphs[std::size_t(g) * f.glyphBytes() + std::size_t(r) * f.rowBytes() +
                             std::size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    return f;
}

::testing::AssertionResult sameGlyphs(const BitmapFont& want, const BitmapFont& got) {
    if (want.width != got.width || want.height != got.height)
        return ::testing::AssertionFailure() << "cell " << got.width << "x" << got.height
                                             << ", not " << want.width << "x" << want.height;
    if (want.numGlyphs() != got.numGlyphs())
        return ::testing::AssertionFailure()
               << got.numGlyphs() << " glyphs, not " << want.numGlyphs();
    for (std::size_t g = 0; g < want.numGlyphs(); g++)
        if (!std::equal(want.glyphs.begin() + long(g * want.glyphBytes()),
                        want.glyphs.begin() + long((g + 1) * want.glyphBytes()),
                        got.glyphs.begin() + long(g * got.glyphBytes())))
            return ::testing::AssertionFailure() << "glyph " << g << " differs";
    return ::testing::AssertionSuccess();
}

BitmapFont readAny(const Bytes& data) {
    BitmapFont font;
    FontError e;
    EXPECT_EQ(readLinuxFont(data, false, font, e, Cells::any), ReadOutcome::done)
        << e.where << ": " << e.what << " (" << e.detail << ")";
    return font;
}

struct Cell {
    const char* name;
    int width, height;
};
const Cell cells[] = {{"1x8", 1, 8},   {"9x16", 9, 16},   {"12x24", 12, 24}, {"32x16", 32, 16},
                      {"8x32", 8, 32}, {"32x32", 32, 32}, {"16x16", 16, 16}, {"7x1", 7, 1}};

class AnyCell : public ScratchTest, public ::testing::WithParamInterface<Cell> {};

// Each writer of a kind that holds the cell, read back by that kind's reader.
TEST_P(AnyCell, WrittenAndReadBackByEachKind) {
    const Cell& c = GetParam();
    const BitmapFont font = patterned(c.width, c.height, 256);
    EXPECT_TRUE(sameGlyphs(font, readAny(writePsf2(font))));
    EXPECT_TRUE(sameGlyphs(font, readAny(writeBdf(font, 437))));
    BitmapFont sheet;
    FontError e;
    ASSERT_TRUE(readPngSheet(writePngSheet(font, 2), sheet, e, Cells::any)) << e.what;
    EXPECT_TRUE(sameGlyphs(font, sheet));
}

// The converter takes a PSF of the cell to each kind as it is, and back.
TEST_P(AnyCell, ConvertedAsItIs) {
    const Cell& c = GetParam();
    const BitmapFont font = patterned(c.width, c.height, 256);
    const std::string in = put("in.psf", writePsf2(font));
    for (const char* out : {"out.psf", "out.bdf", "out.png"}) {
        SCOPED_TRACE(out);
        const ConvertReport r = convert({in}, path(out));
        ASSERT_EQ(r.status, 0) << r.error;
        const std::string back = path(std::string(out) + ".psf");
        const ConvertReport again = convert({path(out)}, back);
        ASSERT_EQ(again.status, 0) << again.error;
        EXPECT_TRUE(sameGlyphs(font, readAny(readFile(back))));
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, AnyCell, ::testing::ValuesIn(cells),
                         [](const auto& info) { return std::string("W") + info.param.name; });

TEST_F(ScratchTest, BdfGlyphBoxesWiderThanABytePlacedInTheCell) {
    // A 12 x 4 cell whose baseline is one row up; glyph 1's box is 10 x 2, two columns right
    // and its foot on the baseline.
    const std::string text = "STARTFONT 2.1\nFONT test\nSIZE 4 75 75\nFONTBOUNDINGBOX 12 4 0 -1\n"
                             "CHARS 2\n"
                             "STARTCHAR a\nENCODING 65\nDWIDTH 12 0\nBBX 12 4 0 -1\nBITMAP\n"
                             "FFF0\n8010\n8010\nFFF0\nENDCHAR\n"
                             "STARTCHAR b\nENCODING 66\nDWIDTH 12 0\nBBX 10 2 2 0\nBITMAP\n"
                             "FFC0\n8040\nENDCHAR\nENDFONT\n";
    const BitmapFont font = readAny(Bytes(text.begin(), text.end()));
    const Bytes want = {0xFF, 0xF0, 0x80, 0x10, 0x80, 0x10, 0xFF, 0xF0,
                        0x00, 0x00, 0x3F, 0xF0, 0x20, 0x10, 0x00, 0x00};
    EXPECT_EQ(font.width, 12);
    EXPECT_EQ(font.glyphs, want);
    // A code page's cell it is not: the editor's reading refuses it.
    BitmapFont usable;
    FontError e;
    EXPECT_FALSE(readBdf(Bytes(text.begin(), text.end()), false, usable, e));
    EXPECT_EQ(e.what, "width 12");
}

// A box wider than 64 pixels, its ink inside the cell: read digit by digit.
TEST_F(ScratchTest, BdfGlyphBoxWiderThanAWord) {
    const std::string text = "STARTFONT 2.1\nFONT test\nSIZE 2 75 75\nFONTBOUNDINGBOX 32 2 0 0\n"
                             "CHARS 1\nSTARTCHAR a\nENCODING 65\nBBX 70 2 0 0\nBITMAP\n"
                             "F00000010000000000\n800000000000000000\nENDCHAR\nENDFONT\n";
    const BitmapFont font = readAny(Bytes(text.begin(), text.end()));
    EXPECT_EQ(font.glyphs, (Bytes{0xF0, 0x00, 0x00, 0x01, 0x80, 0x00, 0x00, 0x00}));
}

// The text chunk that names a sheet's cell, put after the PNG's header.
Bytes withTextChunk(const Bytes& png, const std::string& body) {
    const std::string chunk = "tEXt" + body;
    Bytes out(png.begin(), png.begin() + 33);
    for (uint32_t v : {uint32_t(body.size()), 0u}) {
        if (v == 0) {
            out.insert(out.end(), chunk.begin(), chunk.end());
            v = uint32_t(
                crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size())));
        }
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    }
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

TEST_F(ScratchTest, ASheetsCellChunk) {
    const BitmapFont font = patterned(8, 16, 256);
    const Bytes png = writePngSheet(font, 2);
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string body;
        bool reads;
    } cases[] = {
        // Not a cell: the sheet's size tells it, 8 wide.
        {"no width", "Glyph cell\0x16"s, true},
        {"no x",
         "Glyph cell\0"s
         "816"s,
         true},
        {"out of reach",
         "Glyph cell\0"s
         "40x16"s,
         false},
        {"another cell than the picture's",
         "Glyph cell\0"s
         "8x14"s,
         false},
    };
    for (const auto& c : cases) {
        BitmapFont sheet;
        FontError e;
        EXPECT_EQ(readPngSheet(withTextChunk(png, c.body), sheet, e, Cells::any), c.reads)
            << c.name << ": " << e.what;
        if (c.reads) {
            EXPECT_TRUE(sameGlyphs(font, sheet)) << c.name;
        }
    }
}

TEST_F(ScratchTest, KindsThatCannotHoldTheCellSaySo) {
    const std::string wide = put("wide.psf", writePsf2(patterned(12, 16, 256)));
    const std::string tall = put("tall.psf", writePsf2(patterned(16, 24, 256)));
    const struct {
        std::string in, out, error;
    } cases[] = {
        {wide, "out.psf1", "a PSF 1 holds glyphs 8 wide only, and " + wide + "'s are 12x16"},
        {wide, "out.hex",
         "a hex file holds glyphs of 8x16 and 16x16 only, and the font's are 12x16"},
        {tall, "out.hex",
         "out.hex: a Unifont hex of this name holds 16 rows, and " + tall +
             " gives code page 437, 16x24"},
    };
    for (const auto& c : cases) {
        ConvertRequest r;
        r.inputs = {c.in};
        r.output = path(c.out);
        if (c.out == "out.psf1") r.format = OutputFormat::psf1;
        const ConvertReport report = convertFonts(r, convertFiles);
        EXPECT_NE(report.status, 0) << c.out;
        EXPECT_TRUE(report.error.ends_with(c.error)) << report.error;
        EXPECT_FALSE(fs::exists(path(c.out)));
    }
}

// A hex file with glyphs 16 wide: every glyph in one font 16 wide, the narrow ones at its left.
TEST_F(ScratchTest, HexWithWideGlyphsToPsfAndBdfWhole) {
    std::string text = "0041:" + std::string(32, 'F') + "\n";
    text += "4E00:" + std::string(60, '0') + "8001\n";
    text += "0042:" + std::string(30, '0') + "81\n";
    const std::string in = put("mixed.hex", Bytes(text.begin(), text.end()));
    BitmapFont want;
    want.width = want.height = 16;
    want.glyphs.assign(3 * 32, 0);
    for (int r = 0; r < 16; r++)
        want.glyphs[std::size_t(2 * r)] = 0xFF;
    want.glyphs[2 * 32 - 2] = 0x80;
    want.glyphs[2 * 32 - 1] = 0x01;
    want.glyphs[3 * 32 - 2] = 0x81;
    for (const char* out : {"out.psf", "out.bdf"}) {
        SCOPED_TRACE(out);
        const ConvertReport r = convert({in}, path(out));
        ASSERT_EQ(r.status, 0) << r.error;
        const BitmapFont back = readAny(readFile(path(out)));
        EXPECT_TRUE(sameGlyphs(want, back));
        EXPECT_EQ(back.code, (std::vector<std::vector<char32_t>>{{0x41}, {0x4E00}, {0x42}}));
    }
}

TEST_F(ScratchTest, UnifontWithItsWideGlyphsToPsf2AndBdfReadBackEqual) {
    const std::string hex = "/usr/share/unifont/unifont.hex";
    ASSERT_TRUE(fs::exists(hex)) << "run scripts/deps.sh test (it installs unifont)";
    BitmapFont want;
    FontError e;
    ASSERT_TRUE(readUnifontHexWhole(readFile(hex), want, e)) << e.what;
    ASSERT_EQ(want.width, 16);
    for (const char* out : {"unifont.psf", "unifont.bdf"}) {
        SCOPED_TRACE(out);
        const ConvertReport r = convert({hex}, path(out));
        ASSERT_EQ(r.status, 0) << r.error;
        const BitmapFont back = readAny(readFile(path(out)));
        EXPECT_TRUE(sameGlyphs(want, back));
        EXPECT_EQ(back.code, want.code);
    }
}

// Every console font Debian ships (console-setup-linux's and console-data's) to PSF and BDF as
// it is: its cell and every glyph kept.
TEST_F(ScratchTest, EveryConsoleFontToPsfAndBdfAsItIs) {
    const fs::path folder = "/usr/share/consolefonts";
    ASSERT_TRUE(fs::exists(folder / "Uni3-TerminusBold32x16.psf.gz") &&
                fs::exists(folder / "lat9w-16.psf.gz"))
        << "run scripts/deps.sh test (it installs console-setup-linux and console-data)";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int otherCells = 0;
    for (const fs::path& file : files) {
        const Bytes data = readFile(file.string());
        BitmapFont want;
        FontError e;
        // Of no kind these read (the .cp and .sbf files of console-data): not a font here.
        if (readLinuxFont(data, false, want, e, Cells::any) == ReadOutcome::unknownKind) continue;
        SCOPED_TRACE(file.string());
        if (want.width != 8 || !usableHeight(want.height)) otherCells++;
        for (const char* out : {"out.psf", "out.bdf"}) {
            SCOPED_TRACE(out);
            const ConvertReport r = convert({file.string()}, path(out));
            ASSERT_EQ(r.status, 0) << r.error;
            const BitmapFont back = readAny(readFile(path(out)));
            EXPECT_TRUE(sameGlyphs(want, back));
            if (std::string(out) == "out.psf") {
                EXPECT_EQ(back.code, want.code);
            }
        }
    }
    EXPECT_GT(otherCells, 0) << "no font of another cell than a code page's";
}

} // namespace
