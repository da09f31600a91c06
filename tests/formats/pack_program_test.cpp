// vorla-convert --check and --unify as users run them: the characters whose glyphs differ
// between the code pages of a pack, the picture of them, and the pack made to agree.
#include "case_names.h"
#include "drfont_bytes.h"
#include "format_test_util.h"

#include "formats/font_file.h"
#include "formats/held_fonts.h"
#include "formats/pack_characters.h"

#include <png.h>

#include <map>
#include <sstream>
#include <tuple>

namespace {

using namespace fonttest;

const std::string packUsage = "usage: vorla-convert --check [-o PICTURE.png] FILE\n"
                              "       vorla-convert --unify CP FILE OUTPUT\n";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The finding lines of one height.
std::vector<std::string> atHeight(const std::string& out, int height) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(out))
        if (line.rfind(std::to_string(height) + " U+", 0) == 0) found.push_back(line);
    return found;
}

// Fonts by code page and height, from a FONT file's bytes read by the tests' own reader.
std::map<std::pair<int, int>, Bytes> fontsOf(const Bytes& file) {
    std::map<std::pair<int, int>, Bytes> fonts;
    for (const ReadCodepage& cp : readChain(file))
        for (const ReadFont& f : cp.fonts)
            fonts[{int(cp.codepage), f.height}] = f.bitmap;
    return fonts;
}

// A FONT file of these code pages, each glyph drawn by character: every page that holds a
// character draws it alike, a byte that holds none its own glyph.
Bytes packFile(const std::vector<uint16_t>& codepages, const std::vector<int>& heights) {
    std::vector<CodePageFonts> pages;
    for (uint16_t cp : codepages) {
        CodePageFonts page{cp, {}};
        for (int h : heights) {
            BitmapFont font;
            font.height = h;
            for (int b = 0; b < 256; b++) {
                const char32_t ch = heldCharacter(cp, uint8_t(b));
                const int g = ch == noCharacter ? 0x10000 + cp * 256 + b : int(ch);
                for (int r = 0; r < h; r++)
                    font.glyphs.push_back(glyphRow(g, r));
            }
            page.fonts.push_back(std::move(font));
        }
        pages.push_back(std::move(page));
    }
    OwnedFontSet set;
    EXPECT_EQ(buildCodePages(pages, *set).code, 0);
    return fontFileBytes(*set, Trailer::with);
}

// The glyph of a byte in a FONT file's bytes, to change it.
uint8_t* glyphIn(Bytes& file, uint16_t codepage, int height, int byte) {
    for (const ReadCodepage& cp : readChain(file)) {
        if (cp.codepage != codepage) continue;
        std::size_t at = read32(file, cp.cpehAt + 24) + 6;
        for (const ReadFont& f : cp.fonts) {
            if (f.height == height) return &file[at + 6 + std::size_t(byte) * height];
            at += 6 + 256 * std::size_t(f.height);
        }
    }
    ADD_FAILURE() << "no font " << codepage << "/" << height;
    static uint8_t nowhere[16];
    return nowhere;
}

struct Gray {
    int width = 0, height = 0;
    Bytes pixels;
    uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};
Gray readGray(const Bytes& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Gray g;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return g;
    image.format = PNG_FORMAT_GRAY;
    g.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, g.pixels.data(), 0, nullptr)) return {};
    g.width = int(image.width);
    g.height = int(image.height);
    return g;
}

// Where the glyph stands in the picture at `scale`, black for set pixels and white for clear
// ones, found by looking everywhere; {-1, -1} when it is nowhere.
std::pair<int, int> findGlyph(const Gray& pic, const uint8_t* rows, int height, int scale) {
    const int w = 8 * scale, h = height * scale;
    for (int y = 0; y + h <= pic.height; y++)
        for (int x = 0; x + w <= pic.width; x++) {
            bool same = true;
            for (int r = 0; r < h && same; r++)
                for (int c = 0; c < w && same; c++)
                    same = (pic.at(x + c, y + r) == 0) ==
                           bool(rows[r / scale] & (0x80 >> (c / scale)));
            if (same) return {x, y};
        }
    return {-1, -1};
}

class PackProgram : public ScratchTest {};

// The fixture's case: at 14 and 16 rows 852 draws ¬, °, Î and î otherwise than the others, and
// the compressed file of the same fonts gives the same lines.
TEST_F(PackProgram, CheckListsWhereTheFixturesDiffer) {
    const std::vector<std::string> wanted = {
        "16 U+00AC ¬ : 437 850 857 858 | 852",
        "16 U+00B0 ° : 437 850 857 858 | 852",
        "16 U+00CE Î : 850 857 858 | 852",
        "16 U+00EE î : 437 850 857 858 | 852",
    };
    const Outcome plain = run({"--check", fixture("EGA.CPI")});
    EXPECT_EQ(plain.status, 1) << plain.err;
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(atHeight(plain.out, 16), wanted);
    EXPECT_EQ(linesOf(plain.out).back(),
              "vorla-convert: " + fixture("EGA.CPI") +
                  ": 28 characters differ between code pages (20 at 8 rows, 4 at 14 rows, 4 at "
                  "16 rows)");
    const Outcome packed = run({"--check", "-q", fixture("EGA.CPX")});
    EXPECT_EQ(packed.status, 1) << packed.err;
    std::vector<std::string> findings = linesOf(plain.out);
    findings.pop_back();
    EXPECT_EQ(linesOf(packed.out), findings);

    const Outcome agreeing = run({"--check", "-q", fixture("EGA2KOI.CPI")});
    EXPECT_EQ(agreeing.status, 0) << agreeing.err;
    EXPECT_EQ(agreeing.out + agreeing.err, "");
}

// A pack of glyphs alike by character agrees; one glyph changed is one line, with its
// character's place in each page (¢ is 0x9B in 437 and 0xBD in 850), and a character that
// shows nothing by itself is named by its code point alone.
TEST_F(PackProgram, CheckFindsEachChangedGlyph) {
    Bytes file = packFile({437, 850, 852}, {8, 16});
    const std::string in = put("pack.cpi", file);
    Outcome r = run({"--check", "-q", in});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    glyphIn(file, 850, 16, 0xBD)[3] ^= 0x81;
    glyphIn(file, 852, 8, 0xFF)[7] ^= 0x01; // U+00A0 in all three
    put("pack.cpi", file);
    r = run({"--check", "-q", in});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "8 U+00A0 : 437 850 | 852\n16 U+00A2 ¢ : 437 | 850\n");
}

// DR-DOS's files share one glyph between the characters of all code pages: they agree, but
// where an index points elsewhere; the 6-row fonts are left out with a warning.
TEST_F(PackProgram, CheckReadsADrfontFile) {
    Drfont d;
    d.glyphs = 1024;
    DrPage a{437, {6, 8, 14, 16}, {}}, b{850, {6, 8, 14, 16}, {}};
    for (int byte = 0; byte < 256; byte++) {
        a.index[byte] = uint16_t(byte);
        const int in437 = holdingByte(437, heldCharacter(850, uint8_t(byte)));
        b.index[byte] = uint16_t(in437 >= 0 ? in437 : 256 + byte);
    }
    b.index[0x82] = 1000; // é
    d.pages = {a, b};
    const std::string in = put("dr.cpi", drfontBytes(d).bytes);
    const Outcome r = run({"--check", in});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(atHeight(r.out, 8), std::vector<std::string>{"8 U+00E9 é : 437 | 850"});
    EXPECT_EQ(atHeight(r.out, 14), std::vector<std::string>{"14 U+00E9 é : 437 | 850"});
    EXPECT_EQ(atHeight(r.out, 16), std::vector<std::string>{"16 U+00E9 é : 437 | 850"});
    EXPECT_EQ(atHeight(r.out, 6), std::vector<std::string>{});
    EXPECT_NE(r.err.find("warning: " + in + ": left out: "), std::string::npos) << r.err;
}

// The picture holds each variant of a differing glyph, at the scale asked, side by side; a
// pack that agrees gets a picture too, and the status and lines are those of --check alone.
TEST_F(PackProgram, PictureOfTheVariants) {
    Bytes file = packFile({437, 850}, {16});
    uint8_t* ours = glyphIn(file, 850, 16, 0x82);
    ours[5] = 0xFF;
    const std::string in = put("pack.cpi", file);
    const Outcome r = run({"--check", "-q", "-o", path("differ.png"), "--scale", "3", in});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "16 U+00E9 é : 437 | 850\n");
    const Gray pic = readGray(readFile(path("differ.png")));
    ASSERT_GT(pic.width, 0);
    const auto theirs = fontsOf(file).at({437, 16});
    const auto left = findGlyph(pic, theirs.data() + 0x82 * 16, 16, 3);
    const auto right = findGlyph(pic, glyphIn(file, 850, 16, 0x82), 16, 3);
    ASSERT_GE(left.first, 0);
    ASSERT_GE(right.first, 0);
    EXPECT_EQ(left.second, right.second);
    EXPECT_LT(left.first, right.first);

    const Outcome none = run({"--check", "-q", "-o", path("none.png"), fixture("EGA2KOI.CPI")});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_GT(readGray(readFile(path("none.png"))).width, 0);
}

// --unify: the chosen page's glyph everywhere its character stands; a character it lacks takes
// the glyph most pages draw (of two as many, the earlier page's); nothing else changes, and
// --check then finds nothing.
TEST_F(PackProgram, UnifyMakesThePackAgree) {
    Bytes file = packFile({437, 850, 852, 857}, {8, 16});
    glyphIn(file, 850, 16, 0x82)[2] ^= 0x18; // é: 850 alone otherwise
    glyphIn(file, 852, 16, 0xD6)[2] ^= 0x18; // Í, which 437 lacks: 852 and 857 against 850
    glyphIn(file, 857, 16, 0xD6)[2] ^= 0x18;
    glyphIn(file, 852, 8, 0xB5)[2] ^= 0x18; // Á, which 437 lacks: 850 against 852, and 857
    glyphIn(file, 857, 8, 0xB5)[2] ^= 0x24; // against both
    const std::string in = put("pack.cpi", file);
    const Outcome r = run({"--unify", "437", in, path("one.cpi")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "vorla-convert: " + in + " -> " + path("one.cpi") +
                         " (the glyphs of code page 437: 4 glyphs changed in 3 code pages, 2 "
                         "characters without a glyph there given the one most pages draw)\n");
    const Bytes out = readFile(path("one.cpi"));
    auto before = fontsOf(file), after = fontsOf(out);
    EXPECT_EQ(after.at({437, 8}), before.at({437, 8}));
    EXPECT_EQ(after.at({437, 16}), before.at({437, 16}));
    const auto glyph = [](const Bytes& font, int h, int byte) {
        return Bytes(font.begin() + byte * h, font.begin() + (byte + 1) * h);
    };
    EXPECT_EQ(glyph(after.at({850, 16}), 16, 0x82), glyph(before.at({437, 16}), 16, 0x82));
    EXPECT_EQ(glyph(after.at({850, 16}), 16, 0xD6), glyph(before.at({852, 16}), 16, 0xD6));
    EXPECT_EQ(glyph(after.at({852, 8}), 8, 0xB5), glyph(before.at({850, 8}), 8, 0xB5));
    EXPECT_EQ(glyph(after.at({857, 8}), 8, 0xB5), glyph(before.at({850, 8}), 8, 0xB5));
    // Made alike, the changed glyphs are the file's only difference.
    Bytes same = file;
    for (auto [cp, h, byte] :
         {std::tuple{850, 16, 0x82}, {850, 16, 0xD6}, {852, 8, 0xB5}, {857, 8, 0xB5}}) {
        const Bytes want = glyph(after.at({cp, h}), h, byte);
        std::copy(want.begin(), want.end(), glyphIn(same, uint16_t(cp), h, byte));
    }
    EXPECT_EQ(out, same);
    const Outcome check = run({"--check", "-q", path("one.cpi")});
    EXPECT_EQ(check.status, 0) << check.out;

    // The fixture made to agree with 850: checked, nothing differs, and 850 is as it was.
    ASSERT_EQ(run({"-q", "--unify", "850", fixture("EGA.CPX"), path("ega.cpi")}).status, 0);
    EXPECT_EQ(run({"--check", "-q", path("ega.cpi")}).status, 0);
    const auto ega = fontsOf(readFile(fixture("EGA.CPI"))),
               made = fontsOf(readFile(path("ega.cpi")));
    for (int h : {8, 14, 16})
        EXPECT_EQ(made.at({850, h}), ega.at({850, h})) << h;
}

struct Refusal {
    const char* name;
    std::vector<std::string> args; // "$D" stands for the scratch folder, "$F" for EGA.CPI
    int status;
    std::string err;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

const Refusal refusals[] = {
    {"check without a file", {"--check"}, 4, "vorla-convert: --check takes one FILE\n" + packUsage},
    {"check of two files",
     {"--check", "$F", "$F"},
     4,
     "vorla-convert: --check takes one FILE\n" + packUsage},
    {"check with a conversion's option",
     {"--check", "-c", "437", "$F"},
     4,
     "vorla-convert: --codepage is no option of --check\n" + packUsage},
    {"a picture without check",
     {"-o", "$D/x.png", "$F", "$D/out.cpi"},
     4,
     "vorla-convert: --output draws a picture for --check or --diff\n" + packUsage},
    {"check and unify at once",
     {"--check", "--unify", "850", "$F", "$D/out.cpi"},
     4,
     "vorla-convert: --check and --unify are asked apart\n" + packUsage},
    {"unify of no number",
     {"--unify", "85x", "$F", "$D/out.cpi"},
     4,
     "vorla-convert: --unify wants a code page number from 0 to 65535: 85x\n" + packUsage},
    {"unify without an output",
     {"--unify", "850", "$F"},
     4,
     "vorla-convert: --unify takes a FILE and an OUTPUT\n" + packUsage},
    {"check of a file that is not there",
     {"--check", "$D/none.cpi"},
     2,
     "vorla-convert: $D/none.cpi: cannot read: No such file or directory\n"},
    {"check of a font of one code page",
     {"--check", "$D/one.psf"},
     2,
     "vorla-convert: $D/one.psf: a PSF font, not a FONT or DRFONT file of code pages\n"},
    {"check of no known kind",
     {"--check", "$D/text.txt"},
     2,
     "vorla-convert: $D/text.txt: of no known kind, not a FONT or DRFONT file of code pages\n"},
    {"unify of no known kind",
     {"--unify", "850", "$D/text.txt", "$D/out.cpi"},
     1,
     "vorla-convert: $D/text.txt: of no known kind, not a FONT or DRFONT file of code pages\n"},
    {"unify to a code page the file lacks",
     {"--unify", "999", "$F", "$D/out.cpi"},
     2,
     "vorla-convert: $F has no code page 999 (it holds 437, 850, 852, 853, 857, 858)\n"},
    {"a picture that cannot be written",
     {"--check", "-q", "-o", "$D/no/such/folder/x.png", "$F"},
     3,
     "vorla-convert: $D/no/such/folder/x.png: cannot write: No such file or directory\n"},
};

std::string expanded(std::string s, const std::string& dir) {
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"$D", dir}, {"$F", fixture("EGA.CPI")}})
        for (std::size_t at; (at = s.find(mark)) != std::string::npos;)
            s.replace(at, mark.size(), value);
    return s;
}

class PackRefusal : public ScratchTest, public ::testing::WithParamInterface<Refusal> {};

// Each refusal: its status, its lines on standard error, nothing on standard output, and no
// output file.
TEST_P(PackRefusal, StatusAndLine) {
    const Refusal& c = GetParam();
    put("one.psf", psf2(Psf2{}));
    put("text.txt", Bytes{'h', 'i', '\n'});
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(expanded(a, dir));
    const Outcome r = run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, expanded(c.err, dir));
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(path("out.cpi")));
    EXPECT_FALSE(fs::exists(path("x.png")));
}

INSTANTIATE_TEST_SUITE_P(Table, PackRefusal, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return testName(info.param.name); });

} // namespace
