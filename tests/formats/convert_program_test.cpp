// vorla-convert as users run it: its status, its one line, and no output where it refuses.
#include "format_test_util.h"

#include <png.h>

namespace {

using namespace fonttest;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The 1-based number of the line on which `part` first stands.
int lineOf(const std::string& s, const std::string& part) {
    const std::size_t at = s.find(part);
    return at == std::string::npos ? -1
                                   : int(std::count(s.begin(), s.begin() + long(at), '\n')) + 1;
}

Bytes grayPng(int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_GRAY;
    Bytes pixels(std::size_t(w) * std::size_t(h), 255);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    return out;
}

const std::string usageLine = "usage: vorla-convert [options] INPUT... OUTPUT\n";

// One refused run. `files` are written into the scratch folder first; in the arguments and
// the line, "$D" stands for that folder.
struct Bad {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> args; // the last one is the output, which must not appear
    int status;
    std::string line; // all of standard error
};
void PrintTo(const Bad& b, std::ostream* os) { *os << b.name; }

std::vector<Bad> badRuns() {
    const Bytes psf = psf2(Psf2{});
    Bytes cut = psf;
    cut.resize(cut.size() - 1);
    Psf2 w9, h12, none, tabled;
    w9.width = 9;
    h12.height = 12;
    none.count = 0;
    for (int g = 0; g < 256; g++)
        tabled.table.push_back({char32_t(0x41 + g % 26)});
    Bytes cutTable = psf2(tabled);
    cutTable.pop_back(); // the last glyph's entry has lost its end

    const std::string goodBdf = bdf(16, {{0x41, hexRows(0, 16)}, {0x42, hexRows(1, 16)}});
    std::string badRow = goodBdf;
    const std::size_t firstRow = badRow.find("BITMAP\n") + 7;
    badRow.insert(firstRow, "F");
    const std::string noEnd = bdf(16, {{0x41, hexRows(0, 16)}}, "ISO10646", false);
    const std::string cutBdf = goodBdf.substr(0, goodBdf.find("ENDCHAR"));
    const std::string bdfW9 = bdf(16, {{0x41, hexRows(0, 16)}}, "ISO10646", true, 9);
    const std::string bdfH12 = bdf(12, {{0x41, hexRows(0, 12)}});
    // A second cell would leave the glyphs already read in the first one.
    std::string cellTwice = goodBdf;
    cellTwice.insert(cellTwice.find("STARTCHAR g66"), "FONTBOUNDINGBOX 8 8 0 -1\n");

    const Bytes packed = gzip(psf);
    Bytes halfGzip(packed.begin(), packed.begin() + long(packed.size() / 2));
    Bytes badCheck = packed;
    badCheck[badCheck.size() - 6] ^= 0xFF; // in the stored CRC of the data
    Psf2 h8;
    h8.height = 8;

    std::string list;
    for (int k = 0; k < 17; k++)
        list += (k ? "," : "") + std::to_string(900 + k);

    FileSpec height12;
    height12.cps[0].fonts[0].height = 12;
    const std::string cutGlyphs = "byte 4127: cut off in the glyphs (256 glyphs of 16 bytes end at "
                                  "byte 4128)";
    return {
        // ---- damaged or not convertible: 2
        {"psfCutInGlyphs",
         {{"in.psf", cut}},
         {"$D/in.psf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.psf: " + cutGlyphs + "\n"},
        {"psfCutInHeader",
         {{"in.psf", Bytes(psf.begin(), psf.begin() + 20)}},
         {"$D/in.psf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.psf: byte 20: cut off in the header\n"},
        {"psfCutInTable",
         {{"in.psf", cutTable}},
         {"$D/in.psf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.psf: byte " + std::to_string(32 + 4096 + 255 * 2) +
             ": cut off in its table (at glyph 255)\n"},
        {"psfWidth9",
         {{"in.psf", psf2(w9)}},
         {"$D/in.psf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.psf: byte 28: width 9 (not 8)\n"},
        {"psfHeight12",
         {{"in.psf", psf2(h12)}},
         {"$D/in.psf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.psf: byte 24: height 12 (not 8, 14 or 16)\n"},
        {"psf1Height12",
         {{"in.psf", psf1(12, 256)}},
         {"$D/in.psf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.psf: byte 3: height 12 (not 8, 14 or 16)\n"},
        {"psfNoGlyphs",
         {{"in.psf", psf2(none)}},
         {"$D/in.psf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.psf: byte 16: no glyphs\n"},
        {"bdfRowLength",
         {{"in.bdf", bytes(badRow)}},
         {"$D/in.bdf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.bdf: line " + std::to_string(lineOf(badRow, "F00\n")) +
             ": bad bitmap row (3 hex digits, 2 wanted)\n"},
        {"bdfNoEndFont",
         {{"in.bdf", bytes(noEnd)}},
         {"$D/in.bdf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.bdf: line " + std::to_string(lineOf(noEnd, "ENDCHAR")) +
             ": no ENDFONT\n"},
        {"bdfCutInGlyph",
         {{"in.bdf", bytes(cutBdf)}},
         {"$D/in.bdf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.bdf: line " +
             std::to_string(std::count(cutBdf.begin(), cutBdf.end(), '\n')) +
             ": cut off in a glyph (glyph 0)\n"},
        {"bdfCellTwice",
         {{"in.bdf", bytes(cellTwice)}},
         {"$D/in.bdf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.bdf: line " +
             std::to_string(lineOf(cellTwice, "FONTBOUNDINGBOX 8 8")) +
             ": FONTBOUNDINGBOX twice\n"},
        {"bdfWidth9",
         {{"in.bdf", bytes(bdfW9)}},
         {"$D/in.bdf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.bdf: line 4: width 9 (not 8)\n"},
        {"bdfHeight12",
         {{"in.bdf", bytes(bdfH12)}},
         {"$D/in.bdf", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.bdf: line 4: height 12 (not 8, 14 or 16)\n"},
        {"pngWrongSize",
         {{"in.png", grayPng(100, 100)}},
         {"$D/in.png", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.png: size: not a glyph sheet (100 x 100 pixels are no 16 x 16 "
         "glyphs of 8 x 8, 14 or 16 with their grid)\n"},
        {"gzipCutOff",
         {{"in.psf.gz", halfGzip}},
         {"$D/in.psf.gz", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.psf.gz: byte " + std::to_string(halfGzip.size()) +
             ": damaged gzip stream (cut off)\n"},
        {"gzipBadCheck",
         {{"in.psf.gz", badCheck}},
         {"$D/in.psf.gz", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.psf.gz: byte " + std::to_string(badCheck.size() - 4) +
             ": damaged gzip stream (incorrect data check)\n"},
        {"fontFileRefused",
         {{"in.cpi", buildFile(height12)}},
         {"$D/in.cpi", "$D/out.psf"},
         2,
         "vorla-convert: $D/in.cpi: 110:Wrong height (12) in SFH[0][0]\n"},
        {"codePageNotInFontFile",
         {{"in.cpi", buildFile(FileSpec{})}},
         {"$D/in.cpi", "--codepage", "999", "$D/out.cpi"},
         2,
         "vorla-convert: no input has code page 999 (they hold 437)\n"},
        {"heightNotInFontFile",
         {{"in.cpi", buildFile(FileSpec{})}},
         {"$D/in.cpi", "--height", "16", "$D/out.cpi"},
         2,
         "vorla-convert: $D/in.cpi: code page 437 has no font of height 16\n"},
        {"moreThan16CodePages",
         {{"in.psf", psf}},
         {"$D/in.psf", "-c", list, "$D/out.cpi"},
         2,
         "vorla-convert: the inputs give 17 code pages, more than the 16 of a font file\n"},
        // ---- unreadable or of no known kind: 1
        {"missingInput",
         {},
         {"$D/missing.psf", "$D/out.cpi"},
         1,
         "vorla-convert: $D/missing.psf: cannot read: No such file or directory\n"},
        {"folderInput",
         {{"sub/x", {}}},
         {"$D/sub", "$D/out.cpi"},
         1,
         "vorla-convert: $D/sub: cannot read: Is a directory\n"},
        {"unknownKind",
         {{"in.txt", bytes("hello\n")}},
         {"$D/in.txt", "$D/out.cpi"},
         1,
         "vorla-convert: $D/in.txt: of no known kind\n"},
        {"gzipOfText",
         {{"in.gz", gzip(bytes("hello\n"))}},
         {"$D/in.gz", "$D/out.cpi"},
         1,
         "vorla-convert: $D/in.gz: of no known kind (gzip-compressed)\n"},
        // ---- the output cannot be written: 3
        {"outputFolderMissing",
         {{"in.psf", psf}},
         {"$D/in.psf", "$D/no/out.cpi"},
         3,
         "vorla-convert: $D/no/out.cpi: cannot write: No such file or directory\n"},
        // ---- wrong usage: 4
        {"noOperands", {}, {}, 4, "vorla-convert: an INPUT and an OUTPUT are needed\n" + usageLine},
        {"oneOperand",
         {{"in.psf", psf}},
         {"$D/in.psf"},
         4,
         "vorla-convert: an INPUT and an OUTPUT are needed\n" + usageLine},
        {"unknownOption",
         {{"in.psf", psf}},
         {"--frobnicate", "$D/in.psf", "$D/out.cpi"},
         4,
         "vorla-convert: unknown option or missing value: --frobnicate\n" + usageLine},
        {"badCodePage",
         {{"in.psf", psf}},
         {"-c", "437,x", "$D/in.psf", "$D/out.cpi"},
         4,
         "vorla-convert: --codepage wants distinct numbers from 0 to 65535, separated by "
         "commas: 437,x\n" +
             usageLine},
        {"badHeight",
         {{"in.psf", psf}},
         {"--height", "12", "$D/in.psf", "$D/out.cpi"},
         4,
         "vorla-convert: --height wants 8, 14 or 16, separated by commas: 12\n" + usageLine},
        {"unknownExtension",
         {{"in.psf", psf}},
         {"$D/in.psf", "$D/out.xyz"},
         4,
         "vorla-convert: $D/out.xyz: no known extension (.cpi, .psf, .bdf, .png, .f08, "
         ".f14, .f16, .hex, .yaff); name the format with --format\n" +
             usageLine},
        {"twoFontsForOnePsf",
         {{"a.psf", psf}, {"b.psf", psf2(h8)}},
         {"$D/a.psf", "$D/b.psf", "$D/out.psf"},
         4,
         "vorla-convert: a PSF 2 output holds one font, and the inputs give 2 (437/8x16, "
         "437/8x8): choose one with --codepage and --height\n" +
             usageLine},
    };
}

std::string expand(std::string s, const std::string& dir) {
    for (std::size_t at; (at = s.find("$D")) != std::string::npos;)
        s.replace(at, 2, dir);
    return s;
}

class ConvertRefusal : public ScratchTest, public ::testing::WithParamInterface<Bad> {};

TEST_P(ConvertRefusal, StatusLineAndNoOutput) {
    const Bad& b = GetParam();
    for (const auto& [name, content] : b.files) {
        fs::create_directories(fs::path(path(name)).parent_path());
        put(name, content);
    }
    std::vector<std::string> args;
    for (const std::string& a : b.args)
        args.push_back(expand(a, dir));
    const Outcome r = run(args);
    EXPECT_EQ(r.status, b.status);
    EXPECT_EQ(r.err, expand(b.line, dir));
    EXPECT_EQ(r.out, "");
    if (args.size() >= 2) {
        EXPECT_FALSE(fs::exists(args.back())) << args.back();
    }
    // Nothing else was left in the folder either (no temporary file).
    std::size_t entries = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        entries += e.is_regular_file();
    EXPECT_EQ(entries, b.files.size());
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertRefusal, ::testing::ValuesIn(badRuns()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScratchTest, HelpAndVersion) {
    Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(usageLine, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Exit status: 0 done"), std::string::npos);
    EXPECT_EQ(r.err, "");
    r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "vorla-convert 1.3a\n");
}

// Done: one line on standard output, each warning one line on standard error; quiet: neither.
TEST_F(ScratchTest, DoneLineAndWarnings) {
    Psf2 plain;
    plain.count = 300;
    const std::string in = put("in.psf", psf2(plain));
    Outcome r = run({in, "--codepage", "850", path("out.cpi")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "vorla-convert: " + in + " -> " + path("out.cpi") + " (FONT file, code page 850)\n");
    EXPECT_EQ(r.err, "vorla-convert: warning: " + in +
                         " has no Unicode table: its first 256 glyphs are taken in order\n");
    ASSERT_TRUE(fs::exists(path("out.cpi")));
    fs::remove(path("out.cpi"));
    r = run({"-q", in, path("out.cpi")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_TRUE(fs::exists(path("out.cpi")));
}

// A font file cut off in its last bitmap converts as the editor loads it, and says so.
TEST_F(ScratchTest, FontFileThatEndsEarly) {
    Bytes file = buildFile(FileSpec{});
    file.resize(file.size() - 100);
    const std::string in = put("cut.cpi", file);
    const Outcome r = run({in, path("out.psf")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "vorla-convert: warning: " + in + " ends early: 100 bytes missing, shown blank\n");
    EXPECT_TRUE(fs::exists(path("out.psf")));
}

// The output replaces an older file whole, and a name ending in .gz is compressed.
TEST_F(ScratchTest, OutputReplacedWholeAndGzipByName) {
    const std::string in = put("in.psf", psf2(Psf2{}));
    put("out.psf.gz", Bytes(100000, 0xEE));
    const Outcome r = run({"-q", in, path("out.psf.gz")});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes packed = readFile(path("out.psf.gz"));
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x1F);
    EXPECT_EQ(packed[1], 0x8B);
    const ConvertReport back = convert({path("out.psf.gz")}, path("back.cpi"));
    ASSERT_EQ(back.status, 0) << back.error;
    EXPECT_EQ(loaded(path("back.cpi")).at(0).fonts.at(0).bitmap, glyphsOf(256, 16));
}

} // namespace
