#include "file_test_util.h"

#include "fileio/loader.h"
#include "fileio/writer.h"

namespace {

FileSpec withCps(std::vector<CpSpec> cps) {
    FileSpec s;
    s.cps = std::move(cps);
    return s;
}
CpSpec cp(uint16_t number, std::vector<FontSpec> fonts = {FontSpec{}}) {
    CpSpec c;
    c.codepage = number;
    c.fonts = std::move(fonts);
    return c;
}
FontSpec font(uint8_t height, uint8_t width = 8, uint16_t numChars = 256) {
    return FontSpec{height, width, numChars};
}

// A valid file with fonts of every height in code page 3, loaded after each refusal: nothing
// of the refused file may linger (a stale flag would make it fail).
FileSpec followUp() {
    // Page 3 matters because the width case is refused at SFH[3][2], after heights 8 and 14 of
    // that page were read. A mark left from them would end this load with 113, since both heights
    // come again in the same page.
    return withCps({cp(437), cp(850), cp(852), cp(860, {font(16), font(8), font(14)})});
}

struct Refusal {
    const char* name;
    FileSpec layout;
    int16_t code;
    const char* text;
    std::size_t keep = SIZE_MAX; // the file ends after this many bytes
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

template <typename F> FileSpec edit(FileSpec s, F change) {
    change(s);
    return s;
}

std::vector<Refusal> refusals() {
    const FileSpec base = withCps({cp(437, {font(8), font(14), font(16)}), cp(850)});
    // Edited counts leave the list of records as it is, so 17 pages or 4 fonts must be refused
    // from the number alone. Bytes past the end of a cut file read as zero: 10 bytes keep the id
    // but give 0 pointers (103), and 25 + 6 bytes keep the size and next offset of CPEH[0] but
    // give device type 0 (107). With pages 5, 850, 5, 850 the first repeat, at index 2, is
    // reported.
    return {
        {"id0", edit(base, [](FileSpec& s) { s.id0 = 0x7F; }), 101,
         "101:Unsupported format, id0=0x7f\n"},
        {"id0CompressedHalf", edit(base, [](FileSpec& s) { s.id0 = 0x81; }), 101,
         "101:Unsupported format, id0=0x81\n"},
        {"emptyFile", base, 101, "101:Unsupported format, id0=0x00\n", 0},
        {"reservedByte", edit(base, [](FileSpec& s) { s.reserved0 = 1; }), 102,
         "102:Unsupported format, id=\"FONT   \"\n"},
        {"ntReservedByte", edit(base, [](FileSpec& s) { s.id = "FONT.NT", s.reserved0 = 2; }), 102,
         "102:Unsupported format, id=\"FONT.NT\"\n"},
        {"otherId", edit(base, [](FileSpec& s) { s.id = "FONT.XY"; }), 102,
         "102:Unsupported format, id=\"FONT.XY\"\n"},
        // Bytes of the file never reach a terminal as they are: no control sequence, no zero
        // that cuts the message.
        {"controlBytesInId",
         edit(base, [](FileSpec& s) { s.id = std::string("\x1b[2J\0\x7f", 6) + "\xff"; }), 102,
         "102:Unsupported format, id=\"\\x1b[2J\\x00\\x7f\\xff\"\n"},
        {"pointers", edit(base, [](FileSpec& s) { s.pnum = 2; }), 103,
         "103:Wrong no. of pointers (2)\n"},
        {"cutInHeader", base, 103, "103:Wrong no. of pointers (0)\n", 10},
        {"pointerType", edit(base, [](FileSpec& s) { s.ptyp = 0; }), 104,
         "104:Wrong pointer type, (0)\n"},
        {"codepages17", edit(base, [](FileSpec& s) { s.numCodepages = 17; }), 105,
         "105:Too many codepages (17)\n"},
        {"codepages65535", edit(base, [](FileSpec& s) { s.numCodepages = 65535; }), 105,
         "105:Too many codepages (65535)\n"},
        {"noCodepages", edit(base, [](FileSpec& s) { s.numCodepages = 0; }), 117,
         "117:No codepages\n"},
        {"cpehSize", edit(base, [](FileSpec& s) { s.cps[0].cpehSize = 0x1D; }), 106,
         "106:Wrong CPEH[0] size (0x1d)\n"},
        {"deviceType", edit(base, [](FileSpec& s) { s.cps[1].deviceType = 2; }), 107,
         "107:Wrong device type(2) in CPEH[1]\n"},
        {"cutInCpeh", base, 107, "107:Wrong device type(0) in CPEH[0]\n", 25 + 6},
        {"sameCodepage", withCps({cp(437), cp(437)}), 114, "114:cp437 (1) already in CPEH[0]\n"},
        {"sameCodepageNamesFirst", withCps({cp(5), cp(850), cp(5), cp(850)}), 114,
         "114:cp005 (2) already in CPEH[0]\n"},
        {"version", edit(base, [](FileSpec& s) { s.cps[1].version = 2; }), 108,
         "108:Wrong version of CPIH[1] (2)\n"},
        {"fonts4", edit(base, [](FileSpec& s) { s.cps[0].numFonts = 4; }), 109,
         "109:Too many fonts in CPIH[0] (4)\n"},
        {"noFonts", edit(base, [](FileSpec& s) { s.cps[0].numFonts = 0; }), 115,
         "115:No fonts in CPIH[0])\n"},
        {"height14Twice", withCps({cp(850, {font(14), font(14)})}), 113,
         "113:Height 14 already in cp850 (0;1)\n"},
        {"height8Twice", withCps({cp(437), cp(850, {font(8), font(16), font(8)})}), 113,
         "113:Height 8 already in cp850 (1;2)\n"},
        {"height16Twice", withCps({cp(437, {font(16), font(16)})}), 113,
         "113:Height 16 already in cp437 (0;1)\n"},
        {"height", withCps({cp(437, {font(14), font(9)})}), 110,
         "110:Wrong height (9) in SFH[0][1]\n"},
        {"width", withCps({cp(437), cp(850), cp(852), cp(860, {font(8), font(14), font(16, 9)})}),
         111, "111:Wrong width (9) in SFH[3][2]\n"},
        {"chars", withCps({cp(437, {font(16, 8, 255)})}), 112,
         "112:Wrong no.of chars(255)in SFH[0][0]\n"},
    };
}

class LoaderRefusal : public FileTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LoaderRefusal, LeavesFontSetEmpty) {
    const Refusal& r = GetParam();
    Bytes bytes = buildFile(r.layout);
    if (r.keep < bytes.size()) bytes.resize(r.keep);
    EXPECT_EQ(loadBytes(bytes), r.code);
    EXPECT_STREQ(message, r.text);
    EXPECT_TRUE(fontSetEmpty());
    EXPECT_EQ(liveAllocations(), 0);

    EXPECT_EQ(loadBytes(buildFile(followUp())), 0) << message;
    EXPECT_STREQ(message, "OK");
}

INSTANTIATE_TEST_SUITE_P(Table, LoaderRefusal, ::testing::ValuesIn(refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTest, NameThatCannotBeOpened) {
    // On Linux a directory and /dev/null can both be opened for reading, so a successful open is
    // not enough. An empty regular file gets past this step and is refused with 101, as the
    // emptyFile case shows.
    for (const std::string& name :
         {path("missing.cpi"), dir, std::string(), std::string("/dev/null")}) {
        SCOPED_TRACE(name);
        setFileName(name);
        EXPECT_EQ(loadFontFile(), 100);
        EXPECT_STREQ(message, "100:No valid file at this path\n");
        EXPECT_TRUE(fontSetEmpty());
    }
}

// Every allocation of a load, made to fail in turn, names its own record.
TEST_F(FileTest, EveryAllocationFailure) {
    const FileSpec layout = withCps({cp(437, {font(8), font(14), font(16)}),
                                     cp(850, {font(16), font(8)}), cp(852, {font(14)})});
    // Names the records in the order in which the loader allocates them, so a change of that order
    // has to be made here too. This layout gives 2 + 3 * 2 + 6 * 2 = 20 names; k = 6, for
    // instance, must report SFB8[0] (0).
    std::vector<std::string> expected = {"FFH", "FIH"};
    for (std::size_t i = 0; i < layout.cps.size(); i++) {
        const std::string n = std::to_string(i);
        expected.push_back("CPEH[" + n + "]");
        expected.push_back("CPIH[" + n + "]");
        for (std::size_t j = 0; j < layout.cps[i].fonts.size(); j++) {
            const std::string h = std::to_string(layout.cps[i].fonts[j].height);
            expected.push_back("SFH[" + n + "][" + std::to_string(j) + "]");
            expected.push_back("SFB" + h + "[" + n + "] (" + std::to_string(j) + ")");
        }
    }
    prepare("in.cpi", buildFile(layout));
    for (std::size_t k = 1; k <= expected.size(); k++) {
        SCOPED_TRACE(k);
        failAllocationAt(long(k));
        EXPECT_EQ(loadFontFile(), 116);
        EXPECT_EQ(std::string(message), "116:Not enough memory for " + expected[k - 1] + "\n");
        EXPECT_TRUE(fontSetEmpty());
        EXPECT_EQ(liveAllocations(), 0);
    }
    // Failing one past the list shows that the list is complete: a 21st allocation would fail and
    // turn this 0 into 116.
    failAllocationAt(long(expected.size()) + 1);
    EXPECT_EQ(loadFontFile(), 0);
    EXPECT_EQ(liveAllocations(), long(expected.size()));
}

TEST_F(FileTest, LoadsEveryHeightInAnySlotOrder) {
    const FileSpec layout =
        withCps({cp(437, {font(16), font(8)}), cp(63342, {font(14), font(16), font(8)})});
    const Bytes bytes = buildFile(layout);
    ASSERT_EQ(loadBytes(bytes), 0) << message;
    EXPECT_STREQ(message, "OK");
    std::string why;
    EXPECT_TRUE(sameAsFontSet(readChain(bytes), &why)) << why;
    EXPECT_EQ(fontSet.has14[0], 0);
    EXPECT_EQ(fontSet.sfb14[0], nullptr);
    EXPECT_EQ(+fontSet.cpeh[1]->codepage, 63342);
}

// A file that ends inside a bitmap loads; what is missing reads as zero.
TEST_F(FileTest, FileEndingInsideBitmap) {
    const Bytes full = buildFile(withCps({cp(437, {font(8), font(16)})}));
    // The bitmap of height 16 ends the file, so dropping 100 bytes leaves 3996 of its 16 * 256 =
    // 4096 bytes.
    Bytes cut(full.begin(), full.end() - 100);
    ASSERT_EQ(loadBytes(cut), 0) << message;
    const uint8_t* b = fontSet.sfb16[0];
    for (int k = 0; k < 4096 - 100; k++)
        ASSERT_EQ(b[k], patternByte(0, 16, k)) << k;
    for (int k = 4096 - 100; k < 4096; k++)
        ASSERT_EQ(b[k], 0) << k;
}

// Offsets that point anywhere in the file are followed, and afterwards describe the compact layout.
TEST_F(FileTest, SpreadRecordsAreFoundAndRelaidCompact) {
    FileSpec layout = withCps({cp(437, {font(8), font(14)}), cp(850, {font(16)}), cp(852)});
    layout.spread = true;
    const Bytes bytes = buildFile(layout);
    ASSERT_EQ(loadBytes(bytes), 0) << message;
    std::string why;
    EXPECT_TRUE(sameAsFontSet(readChain(bytes), &why)) << why;
    // The FIH follows the 23-byte FFH, and 23 + 2 + 28 = 53 is the first CPIH. Fonts start at 59
    // and take 6 bytes of SFH plus 256 * height, so 2054 for height 8 and 3590 for height 14,
    // which puts the second CPEH at 5703. The last CPEH ends the chain with 0.
    EXPECT_EQ(+fontSet.ffh->fihOffset, 23u);
    EXPECT_EQ(+fontSet.cpeh[0]->cpihOffset, 53u);
    EXPECT_EQ(+fontSet.cpeh[0]->nextCpehOffset, 59u + 2054 + 3590);
    EXPECT_EQ(+fontSet.cpih[0]->fontsSize, 2054 + 3590);
    EXPECT_EQ(+fontSet.cpeh[2]->nextCpehOffset, 0u);
}

// The same file with every CPEH's offsets counted from that CPEH.
Bytes toNt(Bytes b) {
    // readChain runs once, before the first change, so the walk uses the plain offsets throughout.
    // The next CPEH's offset is at + 2, the CPIH's at + 24: a CPEH at 5703 with its CPIH at 5731
    // gets 28. A next offset of 0 wraps around to a large unsigned number, which a load must not
    // follow.
    for (const ReadCodepage& c : readChain(b)) {
        put32(b, c.cpehAt + 2, get32(b, c.cpehAt + 2) - uint32_t(c.cpehAt));
        put32(b, c.cpehAt + 24, get32(b, c.cpehAt + 24) - uint32_t(c.cpehAt));
    }
    std::memcpy(&b[1], "FONT.NT", 7);
    return b;
}

TEST_F(FileTest, NtOffsetsCountFromEachCpeh) {
    for (bool spread : {false, true}) {
        SCOPED_TRACE(spread);
        FileSpec layout = withCps({cp(437, {font(8), font(14)}), cp(850, {font(16)}), cp(852)});
        layout.spread = spread;
        const Bytes plain = buildFile(layout);
        ASSERT_EQ(loadBytes(toNt(plain)), 0) << message;
        // In memory an NT file takes the plain form, with offsets counted from the start of the
        // file, which is why the plain bytes serve for the comparison.
        EXPECT_EQ(std::memcmp(fontSet.ffh->id, "FONT   ", 7), 0);
        std::string why;
        EXPECT_TRUE(sameAsFontSet(readChain(plain), &why)) << why;
        EXPECT_EQ(+fontSet.cpeh[1]->cpihOffset, 59u + 2054 + 3590 + 28);
        freeFontSet(freeEverything, 0, 0);
    }
}

// ---- Real files.
TEST_F(FileTest, RealFilesLoadAndSaveCompact) {
    const std::vector<std::string> files = fixtureFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Bytes input = readFile(file);
        std::string why;
        setFileName(file);
        ASSERT_EQ(loadFontFile(), 0) << message;
        EXPECT_TRUE(sameAsFontSet(readChain(input), &why)) << why;

        setFileName(path("first.cpi"));
        ASSERT_EQ(saveFontFile(), 0);
        EXPECT_STREQ(message, "OK");
        const Bytes first = readFile(path("first.cpi"));
        EXPECT_EQ(first, input) << "loaded and saved unchanged, not the same file";
        EXPECT_TRUE(sameAsFontSet(readChain(first), &why)) << why;
        freeFontSet(freeEverything, 0, 0);

        ASSERT_EQ(loadFontFile(), 0) << message;
        EXPECT_TRUE(sameAsFontSet(readChain(input), &why)) << why;
        setFileName(path("second.cpi"));
        ASSERT_EQ(saveFontFile(), 0);
        EXPECT_EQ(readFile(path("second.cpi")), first);
        freeFontSet(freeEverything, 0, 0);

        // The FONT.NT form of the same file saves as the same FONT file.
        prepare("nt.cpi", toNt(input));
        ASSERT_EQ(loadFontFile(), 0) << message;
        EXPECT_TRUE(sameAsFontSet(readChain(input), &why)) << why;
        setFileName(path("fromnt.cpi"));
        ASSERT_EQ(saveFontFile(), 0);
        EXPECT_EQ(readFile(path("fromnt.cpi")), first);
        freeFontSet(freeEverything, 0, 0);
        EXPECT_EQ(liveAllocations(), 0);
    }
}

} // namespace
