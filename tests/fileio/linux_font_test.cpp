// The loader also opens the Linux console's PSF files and BDF files, plain or gzip-compressed:
// each becomes a font set of one code page with its one height.
#include "file_test_util.h"

#include "../formats/font_bytes.h"

#include "fileio/loader.h"
#include "fileio/writer.h"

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
    uint16_t codepage;
    int height;
    // The glyph (as glyphsOf numbers it) expected at each byte; -1: blank.
    int (*glyphAt)(int byte);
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
    return {
        {"psf2Table850", psf2(cp850), 850, 16, [](int b) { return b; }},
        {"psf2Table850Reversed", psf2(reversed(cp850)), 850, 16, [](int b) { return 255 - b; }},
        {"psf2Gzip437", gzip(psf2(cp437h8)), 437, 8, [](int b) { return b; }},
        {"psf1NoTable", psf1(14, 256), 437, 14, [](int b) { return b; }},
        {"psf1Of512", psf1(8, 512), 437, 8, [](int b) { return b; }},
        {"tableOfNoCodePage", psf2(asciiOnly), 437, 14,
         [](int b) { return b >= 0x20 && b < 0x7F ? b : -1; }},
        {"bdfByteValues", asBytes(bdf(16, three, "IBM")), 437, 16,
         [](int b) {
             return b == 0x41 ? 0 : b == 0x42 ? 1 : b == 0xB0 ? 2 : -1;
         }},
        // A property without a value is no registry at all: codes up to 255 are bytes.
        {"bdfEmptyRegistry", asBytes(noValue), 437, 16,
         [](int b) {
             return b == 0x41 ? 0 : b == 0x42 ? 1 : b == 0xB0 ? 2 : -1;
         }},
        {"bdfGzip", gzip(asBytes(bdf(16, three, "IBM"))), 437, 16,
         [](int b) {
             return b == 0x41 ? 0 : b == 0x42 ? 1 : b == 0xB0 ? 2 : -1;
         }},
        {"bdfGzipTwoMembersAndPadding", members, 437, 16,
         [](int b) {
             return b == 0x41 ? 0 : b == 0x42 ? 1 : b == 0xB0 ? 2 : -1;
         }},
    };
}

class LinuxFontLoads : public FileTest, public ::testing::WithParamInterface<Loads> {};

TEST_P(LinuxFontLoads, AsOneCodePageOfItsHeight) {
    const Loads& c = GetParam();
    ASSERT_EQ(loadBytes(c.file), 0) << message;
    EXPECT_STREQ(message, "OK");
    ASSERT_NE(fontSet.fih, nullptr);
    EXPECT_EQ(+fontSet.fih->numCodepages, 1);
    EXPECT_EQ(+fontSet.cpeh[0]->codepage, c.codepage);
    EXPECT_EQ(+fontSet.cpih[0]->numFonts, 1);
    EXPECT_EQ(+fontSet.sfh[0][0]->height, c.height);
    EXPECT_EQ(+fontSet.sfh[0][0]->width, 8);
    EXPECT_EQ(+fontSet.sfh[0][0]->numChars, 256);
    for (int h : {8, 14, 16})
        EXPECT_EQ(hasHeight(0, h), h == c.height) << h;
    const uint8_t* bitmap = bitmapOf(0, c.height);
    ASSERT_NE(bitmap, nullptr);
    for (int b = 0; b < 256; b++) {
        const int g = c.glyphAt(b);
        for (int r = 0; r < c.height; r++)
            ASSERT_EQ(bitmap[b * c.height + r], g < 0 ? 0 : glyphRow(g, r))
                << "byte " << b << " row " << r;
    }
    EXPECT_EQ(fontFile, nullptr);
    EXPECT_EQ(+fontSet.cpeh[0]->cpihOffset, 53u); // laid out as every loaded set is
}

INSTANTIATE_TEST_SUITE_P(Table, LinuxFontLoads, ::testing::ValuesIn(loads()),
                         [](const auto& info) { return std::string(info.param.name); });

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
