// The loader also opens the Linux console's PSF files and BDF files, plain or gzip-compressed:
// each becomes a font set of its pages, its glyphs in its own order at its one height.
#include "file_test_util.h"

#include "../formats/font_bytes.h"

#include "fileio/loader.h"
#include "fileio/writer.h"
#include "formats/console_font.h"

namespace {

using namespace fonttest;

// For each byte of a code page, the C library's character.
std::vector<Chars> tableOf(uint16_t codepage) {
    std::vector<Chars> table;
    for (int b = 0; b < 256; b++) {
        const char32_t c = iconvChar(codepage, uint8_t(b));
        table.push_back(c == 0xFFFFFFFF ? Chars{} : Chars{c});
    }
    return table;
}

// The file's glyph k shows the character of byte 255 - k.
Psf2 reversed(Psf2 s) {
    std::reverse(s.table.begin(), s.table.end());
    return s;
}

Bytes asBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct Loads {
    const char* name;
    Bytes file;
    ConsoleKind kind;
    bool gzipped;
    int height;
    int glyphs;                    // as glyphsOf numbers them, in the file's order
    std::vector<uint16_t> numbers; // the pages' numbers
};
void PrintTo(const Loads& c, std::ostream* os) { *os << c.name; }

std::vector<Loads> loads() {
    Psf2 cp850;
    cp850.table = tableOf(850);
    Psf2 cp437h8;
    cp437h8.height = 8;
    cp437h8.table = tableOf(437);
    Psf2 asciiOnly;
    asciiOnly.height = 14;
    for (int b = 0; b < 256; b++)
        asciiOnly.table.push_back(b >= 0x20 && b < 0x7F ? Chars{char32_t(b)} : Chars{});
    Psf2 of300;
    of300.count = 300;
    std::vector<BdfGlyph> three = {
        {0x41, hexRows(0, 16)}, {0x42, hexRows(1, 16)}, {0xB0, hexRows(2, 16)}};
    std::string noValue = bdf(16, three, "IBM");
    noValue.replace(noValue.find("CHARSET_REGISTRY \"IBM\""), 22, "CHARSET_REGISTRY  ");
    // Two members, split inside a line, and zeros after the last as a tape pads a file: the
    // reader takes the text as it comes out, piece by piece.
    const Bytes text = asBytes(bdf(16, three, "IBM"));
    const std::size_t split = text.size() / 2 + 3;
    Bytes members = gzip(Bytes(text.begin(), text.begin() + long(split)));
    const Bytes second = gzip(Bytes(text.begin() + long(split), text.end()));
    members.insert(members.end(), second.begin(), second.end());
    members.insert(members.end(), 512, 0);
    using K = ConsoleKind;
    return {
        // A first page in a code page's own order is named by it.
        {"psf2Table850", psf2(cp850), K::psf2, false, 16, 256, {850}},
        {"psf2Table850Reversed", psf2(reversed(cp850)), K::psf2, false, 16, 256, {0}},
        {"psf2Gzip437", gzip(psf2(cp437h8)), K::psf2, true, 8, 256, {437}},
        {"psf1NoTable", psf1(14, 256), K::psf1, false, 14, 256, {0}},
        {"psf1Of512", psf1(8, 512), K::psf1, false, 8, 512, {0, 256}},
        {"psf2Of300", psf2(of300), K::psf2, false, 16, 300, {0, 256}},
        {"tableOfNoCodePage", psf2(asciiOnly), K::psf2, false, 14, 256, {0}},
        {"bdfByteValues", asBytes(bdf(16, three, "IBM")), K::bdf, false, 16, 3, {0}},
        // A property without a value is no registry at all: codes up to 255 are bytes.
        {"bdfEmptyRegistry", asBytes(noValue), K::bdf, false, 16, 3, {0}},
        {"bdfGzip", gzip(asBytes(bdf(16, three, "IBM"))), K::bdf, true, 16, 3, {0}},
        {"bdfGzipTwoMembersAndPadding", members, K::bdf, true, 16, 3, {0}},
    };
}

class LinuxFontLoads : public FileTest, public ::testing::WithParamInterface<Loads> {};

// Every glyph in the font's own order, 256 to a page; the cells past the last glyph blank.
TEST_P(LinuxFontLoads, AsItsPagesInItsOwnOrder) {
    const Loads& c = GetParam();
    ASSERT_EQ(loadBytes(c.file), 0) << message;
    EXPECT_STREQ(message, "OK");
    ASSERT_NE(fontSet.fih, nullptr);
    ASSERT_EQ(fontSet.fih->numCodepages, c.numbers.size());
    EXPECT_EQ(heldConsoleFont.kind, c.kind);
    EXPECT_EQ(heldConsoleFont.gzipped, c.gzipped);
    for (int p = 0; p < int(c.numbers.size()); p++) {
        SCOPED_TRACE(p);
        EXPECT_EQ(fontSet.cpeh[p]->codepage, c.numbers[p]);
        ASSERT_EQ(+fontSet.cpih[p]->numFonts, 1);
        EXPECT_EQ(+fontSet.sfh[p][0]->height, c.height);
        EXPECT_EQ(+fontSet.sfh[p][0]->width, 8);
        EXPECT_EQ(+fontSet.sfh[p][0]->numChars, 256);
        for (int h : {8, 14, 16})
            EXPECT_EQ(hasHeight(p, h), h == c.height) << h;
        const uint8_t* bitmap = bitmapOf(p, c.height);
        ASSERT_NE(bitmap, nullptr);
        for (int n = 0; n < 256; n++) {
            const int g = p * 256 + n;
            for (int r = 0; r < c.height; r++)
                ASSERT_EQ(bitmap[n * c.height + r], g < c.glyphs ? glyphRow(g, r) : 0)
                    << "cell " << n << " row " << r;
        }
    }
    EXPECT_EQ(+fontSet.cpeh[0]->cpihOffset, 53u); // laid out as every loaded set is
}

INSTANTIATE_TEST_SUITE_P(Table, LinuxFontLoads, ::testing::ValuesIn(loads()),
                         [](const auto& info) { return std::string(info.param.name); });

// The tools that take a PSF or BDF as a code page still do: vorla-mode prepares one so.
TEST_F(FileTest, ReadAsACodePageItIsPlacedOnTheOneItCovers) {
    Psf2 s;
    s.table = tableOf(850);
    std::reverse(s.table.begin(), s.table.end());
    const Bytes file = psf2(s);
    FontFileRead read = readFontFileBytes(file, [](Bytes&) { return false; });
    openDocument.set = std::move(read.set);
    heldConsoleFont = std::move(read.consoleFont);
    ASSERT_EQ(read.result.code, 0);
    EXPECT_FALSE(consoleFontHeld());
    ASSERT_EQ(+fontSet.fih->numCodepages, 1);
    EXPECT_EQ(+fontSet.cpeh[0]->codepage, 850);
    EXPECT_EQ(bitmapOf(0, 16)[0x41 * 16], glyphRow(255 - 0x41, 0));
}

struct Refused {
    const char* name;
    Bytes file;
    int16_t code;
    const char* text;
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

std::vector<Refused> refusals() {
    Psf2 base;
    Bytes cut = psf2(base);
    cut.resize(cut.size() - 1);
    Psf2 width9 = base;
    width9.width = 9;
    Psf2 height12 = base;
    height12.height = 12;
    Psf2 none = base;
    none.count = 0;
    Bytes badRow = asBytes(bdf(16, {{0x41, hexRows(0, 16)}}));
    badRow[std::string(badRow.begin(), badRow.end()).find("BITMAP\n") + 7] = 'F';
    badRow.insert(
        badRow.begin() + long(std::string(badRow.begin(), badRow.end()).find("BITMAP\n") + 8), 'F');
    Bytes damaged = gzip(psf2(base));
    damaged[damaged.size() / 2] ^= 0xFF;
    return {
        {"psfCutInGlyphs", cut, 118, "118:Unusable font, cut off in the glyphs\n"},
        {"psfCutInHeader", Bytes{0x36, 0x04, 0x00}, 118,
         "118:Unusable font, cut off in the header\n"},
        {"psfWidth9", psf2(width9), 118, "118:Unusable font, width 9\n"},
        {"psfHeight12", psf2(height12), 118, "118:Unusable font, height 12\n"},
        {"psf1Height12", psf1(12, 256), 118, "118:Unusable font, height 12\n"},
        {"psfNoGlyphs", psf2(none), 118, "118:Unusable font, no glyphs\n"},
        {"bdfRowLength", badRow, 118, "118:Unusable font, bad bitmap row\n"},
        {"bdfNoEndFont", asBytes(bdf(16, {{0x41, hexRows(0, 16)}}, "ISO10646", false)), 118,
         "118:Unusable font, no ENDFONT\n"},
        {"gzipDamaged", damaged, 118, "118:Unusable font, damaged gzip stream\n"},
        // What was no font before is none now, with the same words.
        {"gzipOfText", gzip(asBytes("not a font\n")), 101, "101:Unsupported format, id0=0x1f\n"},
        {"psfHalfMagic", Bytes{0x36, 0x05, 0x00, 0x10}, 101, "101:Unsupported format, id0=0x36\n"},
        {"bdfWordRunOn", asBytes("STARTFONTS 2.1\n"), 101, "101:Unsupported format, id0=0x53\n"},
    };
}

class LinuxFontRefusal : public FileTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(LinuxFontRefusal, LeavesFontSetEmpty) {
    const Refused& c = GetParam();
    EXPECT_EQ(loadBytes(c.file), c.code);
    EXPECT_STREQ(message, c.text);
    EXPECT_TRUE(fontSetEmpty());
    EXPECT_EQ(liveAllocations(), 0);
    EXPECT_EQ(loadBytes(psf2(Psf2{})), 0) << message;
}

INSTANTIATE_TEST_SUITE_P(Table, LinuxFontRefusal, ::testing::ValuesIn(refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// The header is read before the kind is known; then the font set is built record by record.
TEST_F(FileTest, EveryAllocationFailureOfAPsfLoad) {
    const std::vector<std::string> expected = {"FFH",     "FFH",       "FIH",         "CPEH[0]",
                                               "CPIH[0]", "SFH[0][0]", "SFB16[0] (0)"};
    prepare("in.psf", psf2(Psf2{}));
    for (std::size_t k = 1; k <= expected.size(); k++) {
        SCOPED_TRACE(k);
        failAllocationAt(long(k));
        EXPECT_EQ(loadFontFile(), 116);
        EXPECT_EQ(std::string(message), "116:Not enough memory for " + expected[k - 1] + "\n");
        EXPECT_TRUE(fontSetEmpty());
        EXPECT_EQ(liveAllocations(), 0);
    }
    failAllocationAt(0);
    EXPECT_EQ(loadFontFile(), 0);
}

TEST_F(FileTest, ALoadedPsfSavesAsAFontFileThatLoadsAgain) {
    Psf2 s;
    s.height = 14;
    s.table = tableOf(850);
    ASSERT_EQ(loadBytes(psf2(s)), 0) << message;
    const Bytes glyphs(bitmapOf(0, 14), bitmapOf(0, 14) + 256 * 14);
    setFileName(path("saved.cpi"));
    ASSERT_EQ(saveFontFile(), 0) << message;
    freeFontSet(freeEverything, 0, 0);
    ASSERT_EQ(loadFontFile(), 0) << message;
    EXPECT_EQ(+fontSet.cpeh[0]->codepage, 850);
    EXPECT_EQ(Bytes(bitmapOf(0, 14), bitmapOf(0, 14) + 256 * 14), glyphs);
    EXPECT_EQ(readFile(path("saved.cpi"))[0], 0xFF);
}

} // namespace
