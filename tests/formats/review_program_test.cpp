// vorla-convert --diff and --dump as users run them: what differs between two fonts, the
// picture of it, the text form, and that text as git's textconv shows a changed glyph.
#include "case_names.h"
#include "format_test_util.h"

#include "edit/edit.h"
#include "fileio/writer.h"
#include "font_file_reader.h"
#include "formats/held_fonts.h"
#include "model/editor_state.h"

#include <png.h>

#include <sstream>

namespace {

using namespace fonttest;

// Matched to the letter after each status 4 message in the table, so a change to the program's
// usage text has to be made here too.
const std::string reviewUsage =
    "usage: vorla-convert --diff [-c LIST] [-H LIST] [-o PICTURE.png] BEFORE AFTER\n"
    "       vorla-convert --dump [-c LIST] [-H LIST] FILE\n";

// A newline ends a line and starts no other, so text ending in one gives no empty last entry,
// while a blank line inside gives an empty string. Empty text gives an empty list, which is what
// rows with no expected output compare against.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A FONT file of these code pages and heights, every glyph blank but those given ("A" of
// 437 at 16 rows: rows).
struct Drawn {
    uint16_t codepage;
    int height;
    uint8_t byte;
    // One byte a row, the high bit leftmost, and exactly `height` of them: fontFile copies the
    // whole list, so a longer one would run into the next byte's glyph.
    Bytes rows;
};
// Each code page gets each height, in the order given. An entry of `drawn` whose page or height is
// not among them is passed over without a word, leaving its glyph blank.
Bytes fontFile(const std::vector<uint16_t>& codepages, const std::vector<int>& heights,
               const std::vector<Drawn>& drawn = {}) {
    std::vector<CodePageFonts> pages;
    for (uint16_t cp : codepages) {
        CodePageFonts page{cp, {}};
        for (int h : heights) {
            BitmapFont font;
            font.height = h;
            // The glyphs lie end to end, so byte b starts at b * h: 'A' (0x41) at 16 rows starts
            // at 1040.
            font.glyphs.assign(256 * std::size_t(h), 0);
            for (const Drawn& d : drawn)
                if (d.codepage == cp && d.height == h)
                    std::copy(d.rows.begin(), d.rows.end(), font.glyphs.begin() + d.byte * h);
            page.fonts.push_back(std::move(font));
        }
        pages.push_back(std::move(page));
    }
    OwnedFontSet set;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns Bytes.
    EXPECT_EQ(buildCodePages(pages, *set).code, 0);
    return fontFileBytes(*set, Trailer::with);
}

Bytes rowsOf(int height, uint8_t fill) { return Bytes(std::size_t(height), fill); }

// The glyph of a byte in a FONT file's bytes, to change it.
uint8_t* glyphIn(Bytes& file, uint16_t codepage, int height, int byte) {
    // The chain is read afresh on each call, and the result points into `file` itself: it holds
    // only until the vector is resized or assigned to. The glyphs begin 6 bytes past a font's
    // `at`, so 0x82 at 16 rows is 6 + 2080 bytes on.
    for (const FilePage& page : readFontFileChain(file).pages)
        for (const FileFont& f : page.fonts)
            if (page.number == codepage && f.height == height)
                return &file[f.at + 6 + std::size_t(byte) * std::size_t(height)];
    ADD_FAILURE() << "no font " << codepage << "/" << height;
    // ADD_FAILURE does not stop the test, and callers use the pointer at once. Static storage
    // outlives the call, and its 16 bytes cover a glyph of the 16 rows the callers ask for.
    static uint8_t nowhere[16];
    return nowhere;
}

struct DiffCase {
    const char* name;
    std::vector<std::string> args; // $D: the scratch folder; the files SetUp puts there
    // 0 for the same glyphs, 1 for a difference, 2 for input that cannot be read or a code page or
    // height that neither file has, 3 for a picture that cannot be written, 4 for a wrong command
    // line.
    int status;
    // Empty wherever the status is 2 or more: even when only the picture fails, no differences are
    // printed.
    std::vector<std::string> out; // every line, the counts last
    std::string err;
};
// GoogleTest finds this by argument lookup and prints the row's name in a failure, where it would
// otherwise dump the struct's bytes.
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

// The pixel counts come from the drawings made in SetUp. B is 0x3C in the abc files and 0x24 in
// abz.psf, two pixels apart in each of 16 rows, hence 32; Z is 0x81 against a blank glyph, again 2
// * 16. A FONT file has a glyph for every byte, so there Z differs, while between two console
// fonts it is missing from one.
const DiffCase diffCases[] = {
    {"the same file",
     {"$D/ega.cpi", "$D/ega.cpi"},
     0,
     {"vorla-convert: $D/ega.cpi against $D/ega.cpi: the same glyphs"},
     ""},
    {"the compressed file of the same fonts",
     {"$D/ega.cpi", "$D/ega.cpx"},
     0,
     {"vorla-convert: $D/ega.cpi against $D/ega.cpx: the same glyphs"},
     ""},
    {"one pixel",
     {"$D/ega.cpi", "$D/pixel.cpi"},
     1,
     {"850 16 0x82 U+00E9 é: 1 pixel",
      "vorla-convert: $D/ega.cpi against $D/pixel.cpi: 1 glyph differs"},
     ""},
    {"quiet: the lines without the counts",
     {"-q", "$D/ega.cpi", "$D/pixel.cpi"},
     1,
     {"850 16 0x82 U+00E9 é: 1 pixel"},
     ""},
    {"a code page only in one",
     {"$D/437-850.cpi", "$D/437.cpi"},
     1,
     {"850: code page only in $D/437-850.cpi",
      "vorla-convert: $D/437-850.cpi against $D/437.cpi: 1 code page only in $D/437-850.cpi"},
     ""},
    {"a height only in one",
     {"$D/437.cpi", "$D/437-8-16.cpi"},
     1,
     {"437 8: height only in $D/437-8-16.cpi",
      "vorla-convert: $D/437.cpi against $D/437-8-16.cpi: 1 height only in $D/437-8-16.cpi"},
     ""},
    {"a FONT file against its own PSF",
     {"$D/ega850-16.cpi", "$D/ega850-16.psf"},
     0,
     {"vorla-convert: $D/ega850-16.cpi against $D/ega850-16.psf: the same glyphs"},
     ""},
    {"the code page and height asked of a pack against the PSF of them",
     {"-c", "850", "-H", "16", "$D/ega.cpi", "$D/ega850-16.psf"},
     0,
     {"vorla-convert: $D/ega.cpi against $D/ega850-16.psf: the same glyphs"},
     ""},
    // A is the same in both, B differs, C the PSF lacks, Z the FONT file leaves blank; what
    // the PSF lacks and the FONT file leaves blank is the same.
    {"a FONT file against a console font, by character",
     {"$D/abc.cpi", "$D/abz.psf"},
     1,
     {"437 16 0x42 U+0042 B: 32 pixels", "437 16 0x43 U+0043 C: only in $D/abc.cpi",
      "437 16 0x5A U+005A Z: 32 pixels",
      "vorla-convert: $D/abc.cpi against $D/abz.psf: 2 glyphs differ, 1 glyph only in "
      "$D/abc.cpi"},
     ""},
    {"two console fonts, by character",
     {"$D/abz.psf", "$D/abc.bdf"},
     1,
     {"16 U+0042 B: 32 pixels", "16 U+0043 C: only in $D/abc.bdf",
      "16 U+005A Z: only in $D/abz.psf",
      "vorla-convert: $D/abz.psf against $D/abc.bdf: 1 glyph differs, 1 glyph only in "
      "$D/abz.psf, 1 glyph only in $D/abc.bdf"},
     ""},
    {"two console fonts through a code page's table",
     {"-c", "850", "$D/abz.psf", "$D/abc.bdf"},
     1,
     {"850 16 0x42 U+0042 B: 32 pixels", "850 16 0x43 U+0043 C: only in $D/abc.bdf",
      "850 16 0x5A U+005A Z: only in $D/abz.psf",
      "vorla-convert: $D/abz.psf against $D/abc.bdf: 1 glyph differs, 1 glyph only in "
      "$D/abz.psf, 1 glyph only in $D/abc.bdf"},
     ""},
    {"damaged input",
     {"$D/ega.cpi", "$D/cut.psf"},
     2,
     {},
     "vorla-convert: $D/cut.psf: byte 1032: cut off in the glyphs (256 glyphs of 16 bytes end at "
     "byte 4128)\n"},
    {"a file that is not there",
     {"$D/none.cpi", "$D/ega.cpi"},
     2,
     {},
     "vorla-convert: $D/none.cpi: cannot read: No such file or directory\n"},
    {"a file of no known kind",
     {"$D/ega.cpi", "$D/text.txt"},
     2,
     {},
     "vorla-convert: $D/text.txt: of no known kind\n"},
    {"a code page that neither has",
     {"-c", "999", "$D/ega.cpi", "$D/pixel.cpi"},
     2,
     {},
     "vorla-convert: neither $D/ega.cpi nor $D/pixel.cpi has code page 999\n"},
    {"a height that neither has",
     {"-H", "14", "$D/437.cpi", "$D/abz.psf"},
     2,
     {},
     "vorla-convert: neither $D/437.cpi nor $D/abz.psf has a font of 14 rows\n"},
    {"a picture that cannot be written",
     {"-o", "$D/no/such/folder/d.png", "$D/ega.cpi", "$D/pixel.cpi"},
     3,
     {},
     "vorla-convert: $D/no/such/folder/d.png: cannot write: No such file or directory\n"},
    {"dump of two files",
     {"--dump", "$D/ega.cpi", "$D/ega.cpi"},
     4,
     {},
     "vorla-convert: --dump takes one FILE\n" + reviewUsage},
    {"diff of one file",
     {"$D/ega.cpi"},
     4,
     {},
     "vorla-convert: --diff takes a BEFORE and an AFTER\n" + reviewUsage},
    {"an option of conversions",
     {"--fit", "$D/ega.cpi", "$D/ega.cpi"},
     4,
     {},
     "vorla-convert: --fit is no option of --diff\n" + reviewUsage},
    {"diff and check at once",
     {"--check", "$D/ega.cpi", "$D/ega.cpi"},
     4,
     {},
     "vorla-convert: --check, --unify, --diff and --dump are asked apart\n" + reviewUsage},
};

// The search starts again from the front after each replacement, so `dir` must not contain the
// mark itself or the loop would not end.
std::string expanded(std::string s, const std::string& dir) {
    for (std::size_t at; (at = s.find("$D")) != std::string::npos;)
        s.replace(at, 2, dir);
    return s;
}

// GoogleTest makes a new fixture for each test and each table row, so the files below are written
// anew every time and a test may change them freely.
class ReviewProgram : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        Bytes ega = readFile(fixture("EGA.CPI"));
        put("ega.cpi", ega);
        put("ega.cpx", readFile(fixture("EGA.CPX")));
        // Turned and not set, so exactly one pixel differs whatever the fixture draws there: 0x10
        // in row 5 is column 3. This must come after ega.cpi is written from the same bytes.
        glyphIn(ega, 850, 16, 0x82)[5] ^= 0x10;
        put("pixel.cpi", ega);
        // All glyphs in these three are blank, so the code page or height that one of them lacks
        // is the only thing to report.
        put("437-850.cpi", fontFile({437, 850}, {16}));
        put("437.cpi", fontFile({437}, {16}));
        put("437-8-16.cpi", fontFile({437}, {8, 16}));
        // The program makes this pair itself: first a pack cut down to one code page and height,
        // then the PSF from that. A fatal failure here keeps the test body from running.
        ASSERT_EQ(
            run({"-q", "-c", "850", "-H", "16", fixture("EGA.CPI"), path("ega850-16.cpi")}).status,
            0);
        ASSERT_EQ(run({"-q", path("ega850-16.cpi"), path("ega850-16.psf")}).status, 0);
        put("abc.cpi", fontFile({437}, {16},
                                {{437, 16, 'A', rowsOf(16, 0x18)},
                                 {437, 16, 'B', rowsOf(16, 0x3C)},
                                 {437, 16, 'C', rowsOf(16, 0x42)}}));
        // Its A matches that of abc.cpi, its B does not, and its third glyph is Z where the abc
        // files have C. Comparing by position would set C against Z, so the expected lines hold
        // only if glyphs are paired by character.
        Psf2 abz;
        abz.count = 3;
        abz.glyphs = rowsOf(16, 0x18);
        for (uint8_t row : {0x24, 0x81})
            abz.glyphs.insert(abz.glyphs.end(), 16, row);
        abz.table = {{'A'}, {'B'}, {'Z'}};
        put("abz.psf", psf2(abz));
        // The same three drawings as abc.cpi, each row written as two hex digits.
        const std::string bdfText = bdf(16, {{'A', std::vector<std::string>(16, "18")},
                                             {'B', std::vector<std::string>(16, "3C")},
                                             {'C', std::vector<std::string>(16, "42")}});
        put("abc.bdf", Bytes(bdfText.begin(), bdfText.end()));
        Bytes cut = psf2(Psf2{});
        // The 32 bytes of the header and 1000 of the 4096 bytes of glyphs, which ends the file at
        // byte 1032, halfway through a glyph. The expected message names that byte and the full
        // length, 32 + 256 * 16 = 4128.
        cut.resize(32 + 1000);
        put("cut.psf", cut);
        put("text.txt", Bytes{'h', 'i', '\n'});
    }
};

class DiffTable : public ReviewProgram, public ::testing::WithParamInterface<DiffCase> {};

TEST_P(DiffTable, StatusAndLines) {
    const DiffCase& c = GetParam();
    std::vector<std::string> args;
    // A row that starts with --dump brings its own mode; every other row gets --diff in front, so
    // the row with --check asks for both at once. Each row needs at least one argument for this
    // test of the first.
    if (c.args[0] != "--dump") args.push_back("--diff");
    for (const std::string& a : c.args)
        args.push_back(expanded(a, dir));
    const Outcome r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::vector<std::string> want;
    for (const std::string& line : c.out)
        want.push_back(expanded(line, dir));
    // Output is compared as lines but errors as whole text, so only for errors does a missing
    // final newline show.
    EXPECT_EQ(linesOf(r.out), want);
    EXPECT_EQ(r.err, expanded(c.err, dir));
}

// GoogleTest allows only letters, digits and underscores in these names and wants them distinct,
// hence testName; no two rows may share a name.
INSTANTIATE_TEST_SUITE_P(Cases, DiffTable, ::testing::ValuesIn(diffCases),
                         [](const auto& info) { return testName(info.param.name); });

struct Pixel {
    uint8_t r, g, b;
};
struct Rgb {
    int width = 0, height = 0;
    Bytes pixels;
    Pixel at(int x, int y) const {
        // Three bytes a pixel, rows packed without padding: in a picture 100 wide, (2, 1) starts
        // at 3 * 102 = 306. Nothing checks the range, so callers keep inside the picture.
        const std::size_t i = 3 * (std::size_t(y) * std::size_t(width) + std::size_t(x));
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};
// A PNG that cannot be read gives a picture of width 0, which the caller tests before looking at
// any pixel.
Rgb readRgb(const Bytes& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgb pic;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return pic;
    // Set between the two calls: the first fills in the file's own format, and changing it makes
    // the second convert to 8-bit RGB. PNG_IMAGE_SIZE depends on it, so the buffer is sized
    // afterwards.
    image.format = PNG_FORMAT_RGB;
    pic.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.pixels.data(), 0, nullptr)) return {};
    pic.width = int(image.width);
    pic.height = int(image.height);
    return pic;
}

// Exact black and exact white only. Any grey or colour is neither, so findGlyph cannot take a
// panel with tinted pixels for a glyph.
bool isInk(Pixel c) { return c.r == 0 && c.g == 0 && c.b == 0; }
bool isPaper(Pixel c) { return c.r == 255 && c.g == 255 && c.b == 255; }

// Where the glyph stands at `scale`, black on white, found by looking everywhere.
std::pair<int, int> findGlyph(const Rgb& pic, const uint8_t* rows, int height, int scale) {
    const int w = 8 * scale, h = height * scale;
    // Goes row by row from the top left, so of several matches the topmost, then leftmost, is
    // returned. The bounds keep the whole glyph inside the picture; a picture smaller than the
    // glyph gives {-1, -1}.
    for (int y = 0; y + h <= pic.height; y++)
        for (int x = 0; x + w <= pic.width; x++) {
            bool same = true;
            for (int r = 0; r < h && same; r++)
                for (int c = 0; c < w && same; c++) {
                    const Pixel p = pic.at(x + c, y + r);
                    // Divides back from picture to glyph: at scale 3, picture columns 15 to 17 are
                    // glyph column 5, mask 0x04.
                    same = rows[r / scale] & (0x80 >> (c / scale)) ? isInk(p) : isPaper(p);
                }
            if (same) return {x, y};
        }
    return {-1, -1};
}

// Before and after side by side, then the pixels changed: the one set in the after glyph in
// green where the before glyph had none, the one cleared in red, the others kept in grey.
TEST_F(ReviewProgram, PictureShowsBeforeAfterAndTheChange) {
    Bytes before = fontFile({437}, {16}, {{437, 16, 'A', rowsOf(16, 0x18)}});
    Bytes after = before;
    // 0x18 to 0x1C adds bit 0x04, column 5; the next line drops 0x10, column 3. Together they are
    // the 2 pixels of the expected line.
    glyphIn(after, 437, 16, 'A')[3] = 0x1C; // one pixel set
    glyphIn(after, 437, 16, 'A')[9] = 0x08; // one cleared
    put("before.cpi", before);
    put("after.cpi", after);
    const Outcome r = run({"--diff", "-q", "--scale", "3", "-o", path("d.png"), path("before.cpi"),
                           path("after.cpi")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "437 16 0x41 U+0041 A: 2 pixels\n");
    const Rgb pic = readRgb(readFile(path("d.png")));
    ASSERT_GT(pic.width, 0);
    // Rows 3 and 9 keep the two glyphs from matching each other's panel, so each search finds its
    // own.
    const auto left = findGlyph(pic, glyphIn(before, 437, 16, 'A'), 16, 3);
    const auto right = findGlyph(pic, glyphIn(after, 437, 16, 'A'), 16, 3);
    ASSERT_GE(left.first, 0);
    ASSERT_GE(right.first, 0);
    EXPECT_EQ(left.second, right.second);
    ASSERT_LT(left.first, right.first);
    // The third panel stands as far right of the second as the second of the first.
    const int x = 2 * right.first - left.first, y = right.second;
    // The middle of the 3 by 3 square that a glyph pixel fills at this scale: column 5 of row 3 is
    // at x + 16, y + 10.
    const auto pixelAt = [&](int col, int row) { return pic.at(x + col * 3 + 1, y + row * 3 + 1); };
    // Column 5 of row 3 is set only after, column 3 of row 9 only before, and column 3 of row 0 in
    // both.
    const Pixel added = pixelAt(5, 3), gone = pixelAt(3, 9), kept = pixelAt(3, 0);
    // Only the leading channel is tested, so the exact shades may change without breaking the
    // test.
    EXPECT_TRUE(added.g > added.r && added.g > added.b) << int(added.r) << " " << int(added.g);
    EXPECT_TRUE(gone.r > gone.g && gone.r > gone.b) << int(gone.r) << " " << int(gone.g);
    EXPECT_TRUE(kept.r == kept.g && kept.g == kept.b && !isInk(kept) && !isPaper(kept));
    EXPECT_TRUE(isPaper(pixelAt(0, 0)));
}

// ---- The text form

std::string dumpOf(const std::string& file) {
    // Any text on standard error fails the test, even a warning on a run that succeeds. The checks
    // are not fatal, so the caller still gets whatever was printed.
    const Outcome r = run({"--dump", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

// A header for each code page and height, then a block for each byte: its place, its
// character and its rows; a console font by its glyphs' numbers and characters. The same
// glyphs give the same text, whatever the file's kind.
TEST_F(ReviewProgram, DumpIsTheGlyphsAsText) {
    const std::vector<std::string> abc = linesOf(dumpOf(path("abc.cpi")));
    // Two lines of header, then 18 a glyph: its head, 16 rows and a blank line. That makes 4610
    // lines here, and 'A' begins at index 2 + 65 * 18 = 1172.
    ASSERT_EQ(abc.size(), 2 + 256 * 18u);
    EXPECT_EQ(abc[0], "code page 437 8x16 device \"EGA\"");
    EXPECT_EQ(abc[1], "");
    const std::size_t a = 2 + 'A' * 18;
    EXPECT_EQ(abc[a], "437 16 0x41 U+0041 A");
    EXPECT_EQ(abc[a + 1], "...##...");
    EXPECT_EQ(abc[a + 16], "...##...");
    EXPECT_EQ(abc[a + 17], "");
    // Bytes below 0x20 are named by the picture the code page shows, not as control characters;
    // the space on the next line is named by its code point alone, with no blank left at the end.
    EXPECT_EQ(abc[2 + 1 * 18], "437 16 0x01 U+263A ☺");
    EXPECT_EQ(abc[2 + 0x20 * 18], "437 16 0x20 U+0020");

    const std::vector<std::string> abz = linesOf(dumpOf(path("abz.psf")));
    ASSERT_EQ(abz.size(), 2 + 3 * 18u);
    EXPECT_EQ(abz[0], "font 8x16, 3 glyphs");
    // Glyph numbers count from 0, and no code page or byte is given.
    EXPECT_EQ(abz[2 + 2 * 18], "16 #2 U+005A Z");
    EXPECT_EQ(abz[2 + 2 * 18 + 1], "#......#");

    const std::string ega = dumpOf(path("ega.cpi"));
    // Compared whole: a report of where texts this long differ would take gigabytes.
    EXPECT_TRUE(dumpOf(path("ega.cpx")) == ega);
    // Sent through another format and back to text, the pack has to keep its code pages, heights
    // and glyphs.
    ASSERT_EQ(run({"-q", path("ega.cpi"), path("ega.yaff")}).status, 0);
    EXPECT_TRUE(dumpOf(path("ega.yaff")) == ega);
    const std::vector<std::string> lines = linesOf(ega);
    // One header for each of 6 code pages at 3 heights.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("code page ", 0) == 0; }),
              18);
}

// The editor's own save of a FONT file after one pixel is changed.
void editOnePixel(const std::string& file, uint16_t codepage, int height, int ch, int row) {
    // The editor works on global state: the load reads the file named here, and the save writes
    // back over it.
    std::snprintf(fileName, nameSize, "%s", file.c_str());
    ASSERT_EQ(loadFontFile(), 0) << message;
    editorState.fileOpen = 1;
    // The editor wants the code page's index in the file, not its number. If no page matches, the
    // index stays as it was.
    for (int cp = 0; cp < fontSet.fih->numCodepages; cp++)
        if (fontSet.cpeh[cp]->codepage == codepage) editorState.curCp = uint16_t(cp);
    editorState.curHeight = uint16_t(height);
    editorState.curChar = uint16_t(ch);
    editorState.pixCol = 3;
    editorState.pixRow = uint16_t(row);
    // Inverting changes the pixel whichever way it was; column 3 is fixed above, and the git test
    // relies on it.
    editPixel(pixelInvert);
    ASSERT_EQ(saveFontFile(), 0) << message;
    // The loaded fonts are global and would otherwise outlast this call.
    dropFontSet();
}

// HOME in the repository and GIT_CONFIG_NOSYSTEM shut out other settings, the names and addresses
// are what a commit needs, and the locale keeps git's messages in English, which the test searches
// for, and its text in UTF-8.
ProgramOutcome git(const std::string& repo, const std::vector<std::string>& args) {
    // Nothing of the machine's or the user's own settings.
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin",      "HOME=" + repo,
                                          "GIT_CONFIG_NOSYSTEM=1",   "GIT_AUTHOR_NAME=t",
                                          "GIT_AUTHOR_EMAIL=t@t",    "GIT_COMMITTER_NAME=t",
                                          "GIT_COMMITTER_EMAIL=t@t", "LC_ALL=C.UTF-8"};
    return runProgramCapturing("/usr/bin/git", "git", args, {repo, &env, true});
}

// A font file kept in git with --dump as its textconv: one glyph changed shows as that glyph's
// block alone, the row that changed taken away and put back, the block named in the hunk's
// head; without the textconv git has only "Binary files differ".
TEST_F(ReviewProgram, GitDiffShowsTheChangedGlyphsBlock) {
    if (access("/usr/bin/git", X_OK) != 0) GTEST_FAIL() << "git is not installed";
    const std::string repo = path("repo");
    fs::create_directory(repo);
    ASSERT_EQ(git(repo, {"init", "-q"}).status, 0);
    // Ties font files, in capitals or small letters, to a diff driver called "font", which the two
    // settings below define.
    const std::string attributes = "*.[Cc][Pp][IiXx] diff=font\n";
    writeFile(repo + "/.gitattributes", Bytes(attributes.begin(), attributes.end()));
    // Git hands this command to a shell with the file's name added, so the program's path is
    // quoted in case it has spaces.
    ASSERT_EQ(
        git(repo, {"config", "diff.font.textconv", std::string("'") + VORLA_CONVERT + "' --dump"})
            .status,
        0);
    // Git puts the nearest earlier line that matches this into the hunk's head; of the dump's
    // lines, only the head of a glyph's block does.
    ASSERT_EQ(git(repo, {"config", "diff.font.xfuncname", "^[0-9]+ [0-9]+ 0x.*$"}).status, 0);
    writeFile(repo + "/EGA.CPI", readFile(fixture("EGA.CPI")));
    ASSERT_EQ(git(repo, {"add", "."}).status, 0);
    // Committed before the edit, so that the diff has the untouched pack to compare with.
    ASSERT_EQ(git(repo, {"commit", "-q", "-m", "pack"}).status, 0);

    editOnePixel(repo + "/EGA.CPI", 850, 16, 0x82, 12);
    // With no context lines the hunk starts at the changed row itself, which makes its line number
    // exact. Without --exit-code, git returns 0 even when there are differences.
    const ProgramOutcome diff = git(repo, {"diff", "-U0", "EGA.CPI"});
    ASSERT_EQ(diff.status, 0) << diff.err;
    std::vector<std::string> changed, heads;
    for (const std::string& line : linesOf(diff.out)) {
        if (line.rfind("@@", 0) == 0) heads.push_back(line);
        // Leaves out the "---" and "+++" lines that name the files. A changed row cannot be
        // mistaken for them, as rows hold only '.' and '#'.
        if ((line[0] == '-' || line[0] == '+') && line.rfind("---", 0) != 0 &&
            line.rfind("+++", 0) != 0)
            changed.push_back(line);
    }
    // Row 12 of é, as EGA.CPI draws it, with the pixel of column 3 turned.
    std::string row(8, '.');
    // Taken from the fixture, not from the edited copy. Index 1 is code page 850 and its first
    // font the one of 16 rows, so row 12 of 0x82 is at 130 * 16 + 12 = 2092.
    const uint8_t old = readChain(readFile(fixture("EGA.CPI")))[1].fonts[0].bitmap[0x82 * 16 + 12];
    for (int c = 0; c < 8; c++)
        if (old & (0x80 >> c)) row[std::size_t(c)] = '#';
    std::string turned = row;
    turned[3] = turned[3] == '#' ? '.' : '#';
    EXPECT_EQ(changed, (std::vector<std::string>{"-" + row, "+" + turned})) << diff.out;
    ASSERT_EQ(heads.size(), 1u) << diff.out;
    EXPECT_NE(heads[0].find("@@ 850 16 0x82 U+00E9 é"), std::string::npos) << heads[0];
    // The line taken away is the block's 13th row: where its rows begin, 12 further on.
    const std::vector<std::string> dump = linesOf(dumpOf(repo + "/EGA.CPI"));
    const auto block = std::find(dump.begin(), dump.end(), "850 16 0x82 U+00E9 é");
    ASSERT_NE(block, dump.end());
    // The iterator difference counts from 0 and git from 1, hence the 1; the 13 steps over the
    // block's head and rows 0 to 11. The edit changes no line count, so the edited file's dump
    // serves. For a hunk of one line git leaves out the ",1", so a space follows the number.
    const std::string where = "@@ -" + std::to_string(block - dump.begin() + 1 + 13) + " ";
    EXPECT_EQ(heads[0].rfind(where, 0), 0u) << heads[0] << " wanted " << where;

    // The attribute still names the driver, but with no textconv git is back to the raw bytes and
    // treats them as binary.
    ASSERT_EQ(git(repo, {"config", "--unset", "diff.font.textconv"}).status, 0);
    const ProgramOutcome binary = git(repo, {"diff", "EGA.CPI"});
    EXPECT_NE(binary.out.find("Binary files a/EGA.CPI and b/EGA.CPI differ"), std::string::npos)
        << binary.out;
}

} // namespace
