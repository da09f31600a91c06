// The fonts of DOS-era disks through the converter: DR-DOS code-page files, raw fonts, Unifont
// hex, fonts fitted to a code page's cell, and blanks filled from a second font.
#include "drfont_bytes.h"
#include "format_test_util.h"

#include "formats/codepage_map.h"
#include "formats/psf.h"

#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace fonttest;

ConvertReport convertWith(const std::vector<std::string>& inputs, const std::string& output,
                          std::vector<uint16_t> codepages, bool fit) {
    ConvertRequest r;
    r.inputs = inputs;
    r.output = output;
    r.codepages = std::move(codepages);
    r.fit = fit;
    return convertFonts(r, convertFiles);
}

const ReadFont* fontOf(const ReadCodepage& cp, int height) {
    for (const ReadFont& f : cp.fonts)
        if (f.height == height) return &f;
    return nullptr;
}

// ---- DRFONT

// Two code pages at DR-DOS's four heights, sharing glyphs between bytes and between pages.
Drfont twoPages() {
    Drfont d;
    DrPage a{437, {6, 8, 14, 16}, {}}, b{850, {6, 8, 14, 16}, {}};
    for (int k = 0; k < 256; k++) {
        a.index[std::size_t(k)] = uint16_t(k);
        b.index[std::size_t(k)] = uint16_t(k < 128 ? k : 299 - (k - 128) / 3);
    }
    a.index[0xFF] = 0x20; // the no-break space drawn as the space
    d.pages = {a, b};
    return d;
}

TEST_F(ScratchTest, DrfontBecomesAFontFileGlyphByGlyph) {
    const Drfont d = twoPages();
    const std::string in = put("DR.CPI", drfontBytes(d).bytes);
    const ConvertReport r = convert({in}, path("out.cpi"));
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], in + ": the fonts of 6 rows are left out (code pages 437, 850; --fit "
                               "takes them to 8 rows)");
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 2u);
    for (std::size_t i = 0; i < 2; i++) {
        EXPECT_EQ(cps[i].codepage, d.pages[i].codepage);
        ASSERT_EQ(cps[i].fonts.size(), 3u);
        for (int h : {8, 14, 16}) {
            const ReadFont* f = fontOf(cps[i], h);
            ASSERT_NE(f, nullptr) << h;
            EXPECT_EQ(f->bitmap, drExpected(d.pages[i], h)) << d.pages[i].codepage << "/" << h;
        }
    }
}

TEST_F(ScratchTest, DrfontCodePagesAndHeightsAsAsked) {
    const Drfont d = twoPages();
    const std::string in = put("DR.CPI", drfontBytes(d).bytes);
    const ConvertReport r = convert({in}, path("out.cpi"), {850}, {14});
    ASSERT_EQ(r.status, 0) << r.error;
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    ASSERT_EQ(cps[0].fonts.size(), 1u);
    EXPECT_EQ(cps[0].fonts[0].bitmap, drExpected(d.pages[1], 14));
}

// With --fit the 6-row font is taken to 8 rows where the page has no font of 8 of its own.
TEST_F(ScratchTest, DrfontSixRowsFittedOnlyWhereNoEightRows) {
    Drfont d;
    d.heights = {6, 8, 14};
    DrPage own{437, {6, 8, 14}, {}}, bare{850, {6, 14}, {}};
    for (int k = 0; k < 256; k++)
        own.index[std::size_t(k)] = bare.index[std::size_t(k)] = uint16_t(k);
    d.pages = {own, bare};
    const std::string in = put("DR.CPI", drfontBytes(d).bytes);
    const ConvertReport r = convertWith({in}, path("out.cpi"), {}, true);
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0],
              in + ": the fonts of 6 rows are left out (code page 437 has its own of 8 rows)");
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 2u);
    EXPECT_EQ(fontOf(cps[0], 8)->bitmap, drExpected(own, 8));
    const ReadFont* fitted = fontOf(cps[1], 8);
    ASSERT_NE(fitted, nullptr);
    // Six rows in a cell of eight: the glyphs move down as far as H's baseline allows.
    const Bytes six = drExpected(bare, 6);
    int base = 5;
    while (base > 0 && six[0x48 * 6 + std::size_t(base)] == 0)
        base--;
    const int above = std::clamp(6 - base, 0, 2);
    for (int b = 0; b < 256; b++)
        for (int row = 0; row < 8; row++) {
            const int from = row - above;
            const uint8_t want = from >= 0 && from < 6 ? six[std::size_t(b * 6 + from)] : 0;
            ASSERT_EQ(fitted->bitmap[std::size_t(b * 8 + row)], want) << b << "/" << row;
        }
}

struct DrDamage {
    const char* name;
    std::function<void(DrLayout&)> damage;
    std::string what; // in the refusal line
};

void put16(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, std::size_t at, uint32_t v) {
    put16(b, at, uint16_t(v));
    put16(b, at + 2, uint16_t(v >> 16));
}

const DrDamage drDamages[] = {
    {"cutInTheHeader", [](DrLayout& l) { l.bytes.resize(30); }, "byte 30: cut off in the header"},
    {"noHeights", [](DrLayout& l) { l.bytes[23] = 0; }, "byte 23: 0 font heights"},
    {"aHeightOf33", [](DrLayout& l) { l.bytes[24] = 33; }, "byte 24: height 33"},
    {"aHeightTwice", [](DrLayout& l) { l.bytes[25] = 6; }, "byte 25: height 6 twice"},
    {"glyphsPastTheEnd", [](DrLayout& l) { put32(l.bytes, 28, uint32_t(l.bytes.size())); },
     "byte 28: glyphs of height 6 at byte"},
    {"fontInfoInTheHeader", [](DrLayout& l) { put32(l.bytes, 19, 23); },
     "byte 19: font info at byte 23 (inside the header)"},
    {"noCodePages", [](DrLayout& l) { put16(l.bytes, l.fih, 0); }, "0 code pages"},
    {"entrySize", [](DrLayout& l) { put16(l.bytes, l.entry[0], 30); }, "code page entry size 30"},
    {"aPrinter", [](DrLayout& l) { put16(l.bytes, l.entry[0] + 6, 2); }, "device type 2"},
    {"versionOfFontFiles", [](DrLayout& l) { put16(l.bytes, l.info[1], 1); }, "version 1"},
    {"fiveFonts", [](DrLayout& l) { put16(l.bytes, l.info[0] + 2, 5); }, "5 fonts"},
    {"aHeightNotOfTheFile", [](DrLayout& l) { l.bytes[l.info[0] + 6] = 10; }, "height 10"},
    {"width9", [](DrLayout& l) { l.bytes[l.info[0] + 7] = 9; }, "width 9"},
    {"255Characters", [](DrLayout& l) { put16(l.bytes, l.info[0] + 10, 255); }, "255 characters"},
    {"anIndexPastTheGlyphs", [](DrLayout& l) { put16(l.bytes, l.index[1] + 2 * 0x41, 0xFFFF); },
     "glyph 65535 of height"},
    {"aCodePageTwice", [](DrLayout& l) { put16(l.bytes, l.entry[1] + 16, 437); },
     "code page 437 twice"},
    {"cutInTheGlyphs", [](DrLayout& l) { l.bytes.resize(l.bytes.size() - 100); },
     "of height 16 past the end"},
};

struct DrfontRefusal : ScratchTest, ::testing::WithParamInterface<DrDamage> {};

TEST_P(DrfontRefusal, StatusTwoAndALine) {
    DrLayout l = drfontBytes(twoPages());
    GetParam().damage(l);
    const std::string in = put("DR.CPI", l.bytes);
    const Outcome r = run({in, path("out.cpi")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("vorla-convert: " + in + ": byte ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().what), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("out.cpi")));
}

INSTANTIATE_TEST_SUITE_P(Damaged, DrfontRefusal, ::testing::ValuesIn(drDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- raw fonts

class RawRoundTrip : public ScratchTest, public ::testing::WithParamInterface<int> {};

TEST_P(RawRoundTrip, ThroughAFontFileAndBack) {
    const int h = GetParam();
    char name[16];
    std::snprintf(name, sizeof name, "IN.F%02d", h);
    const Bytes glyphs = glyphsOf(256, h);
    const std::string in = put(name, glyphs);
    ASSERT_EQ(convert({in}, path("out.cpi"), {850}).status, 0);
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    EXPECT_EQ(cps[0].codepage, 850u);
    ASSERT_EQ(cps[0].fonts.size(), 1u);
    EXPECT_EQ(cps[0].fonts[0].bitmap, glyphs);
    std::snprintf(name, sizeof name, "back.f%02d", h);
    const ConvertReport back = convert({path("out.cpi")}, path(name));
    ASSERT_EQ(back.status, 0) << back.error;
    EXPECT_EQ(readFile(path(name)), glyphs);
    // No number asked: code page 437.
    ASSERT_EQ(convert({in}, path("plain.cpi")).status, 0);
    EXPECT_EQ(loaded(path("plain.cpi"))[0].codepage, 437u);
}

INSTANTIATE_TEST_SUITE_P(Heights, RawRoundTrip, ::testing::Values(8, 14, 16));

// A font file of three heights gives the one its name asks for.
TEST_F(ScratchTest, RawOutputTakesTheHeightOfItsName) {
    ASSERT_EQ(convert({fixture("EGA.CPI")}, path("cp.f14"), {850}).status, 0);
    const std::vector<FixtureFont> fonts = fixtureFonts();
    const auto f = std::find_if(fonts.begin(), fonts.end(), [](const FixtureFont& x) {
        return x.file == "EGA.CPI" && x.codepage == 850 && x.height == 14;
    });
    ASSERT_NE(f, fonts.end());
    EXPECT_EQ(readFile(path("cp.f14")), f->glyphs);
}

struct RawRefusal {
    const char* name;
    Bytes input;
    std::vector<std::string> args; // $I the input, $D the folder
    int status;
    std::string line;
};

std::vector<RawRefusal> rawRefusals() {
    return {
        {"twelveRows",
         glyphsOf(256, 12),
         {"$I", "$D/out.cpi"},
         1,
         "vorla-convert: $I: of no known kind\n"},
        {"oneByteMore",
         [] {
             Bytes b = glyphsOf(256, 16);
             b.push_back(0);
             return b;
         }(),
         {"$I", "$D/out.cpi"},
         1,
         "vorla-convert: $I: of no known kind\n"},
        {"nameOfAnotherHeight",
         glyphsOf(256, 16),
         {"$I", "$D/out.f14"},
         4,
         "vorla-convert: $D/out.f14: a raw font of this name holds 14 rows, and $I gives code "
         "page 437, 8x16\n"},
        {"heightAgainstItsName",
         glyphsOf(256, 16),
         {"-H", "8", "$I", "$D/out.f16"},
         4,
         "vorla-convert: $D/out.f16: a raw font of this name holds 16 rows, not --height 8\n"},
    };
}

std::string expanded(std::string s, const std::string& input, const std::string& dir) {
    for (const auto& [key, value] : {std::pair{std::string("$I"), input}, {"$D", dir}})
        for (std::size_t at; (at = s.find(key)) != std::string::npos;)
            s.replace(at, key.size(), value);
    return s;
}

struct RawRefused : ScratchTest, ::testing::WithParamInterface<RawRefusal> {};

TEST_P(RawRefused, StatusLineAndNoOutput) {
    const RawRefusal& c = GetParam();
    const std::string in = put("IN.FNT", c.input);
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(expanded(a, in, dir));
    const Outcome r = run(args);
    EXPECT_EQ(r.status, c.status);
    const std::string line = expanded(c.line, in, dir);
    EXPECT_EQ(r.err.substr(0, line.size()), line);
    EXPECT_FALSE(fs::exists(args.back()));
}

INSTANTIATE_TEST_SUITE_P(Table, RawRefused, ::testing::ValuesIn(rawRefusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Unifont hex

std::string hexLine(char32_t c, int g) {
    char head[16];
    std::snprintf(head, sizeof head, "%04X:", unsigned(c));
    std::string line = head;
    for (const std::string& row : hexRows(g, 16))
        line += row;
    return line;
}

TEST_F(ScratchTest, HexThroughACodePageAndBack) {
    // A, e acute, a light shade and a box corner of code page 437; one wide glyph; an empty line.
    const std::map<char32_t, int> given = {
        {U'A', 1}, {U'\u00e9', 2}, {U'\u2591', 3}, {U'\u2510', 4}};
    std::string text;
    for (const auto& [c, g] : given)
        text += hexLine(c, g) + "\n";
    text += "4E00:" + std::string(64, 'F') + "\n\n";
    const std::string in = put("in.hex", Bytes(text.begin(), text.end()));
    const ConvertReport r = convert({in}, path("out.cpi"), {437});
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_GE(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], in + ": 1 glyph 16 pixels wide left out");
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    const Bytes& glyphs = cps[0].fonts[0].bitmap;
    for (const auto& [c, g] : given) {
        const int b = codePageByte(437, c);
        ASSERT_GE(b, 0);
        const Bytes want = glyphsOf(g + 1, 16);
        EXPECT_TRUE(
            std::equal(glyphs.begin() + b * 16, glyphs.begin() + b * 16 + 16, want.end() - 16))
            << std::hex << unsigned(c);
    }

    // Back to hex from the font file, whose every glyph is given, and straight from the input,
    // where what it lacks stays out.
    const auto linesOf = [&](const std::string& input) {
        std::map<char32_t, std::string> read;
        const ConvertReport done = convert({input}, path("back.hex"), {437});
        EXPECT_EQ(done.status, 0) << done.error;
        const Bytes back = readFile(path("back.hex"));
        std::istringstream lines(std::string(back.begin(), back.end()));
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.size(), 4u + 1 + 32) << line;
            read[char32_t(std::stoul(line.substr(0, 4), nullptr, 16))] = line;
        }
        return read;
    };
    const std::map<char32_t, std::string> all = linesOf(path("out.cpi")), own = linesOf(in);
    for (const auto& [c, g] : given) {
        EXPECT_EQ(all.at(c), hexLine(c, g));
        EXPECT_EQ(own.at(c), hexLine(c, g));
    }
    EXPECT_EQ(own.size(), given.size());
    // Every character of the code page once, the pictures of control codes for them; nothing
    // wide.
    EXPECT_EQ(all.size(), 255u);
    EXPECT_EQ(all.count(U'\u4E00'), 0u);
    EXPECT_EQ(all.count(0x01), 0u);
    EXPECT_EQ(all.count(U'\u263A'), 1u);
    EXPECT_EQ(all.count(U'\u00A0'), 1u);
}

struct HexRefusal {
    const char* name;
    std::string text;
    int status;
    std::string what; // after "in.hex: "
};

const HexRefusal hexRefusals[] = {
    {"shortGlyph", "0041:" + std::string(30, '0') + "\n", 1, "of no known kind"},
    {"noColonFirst", "0041" + std::string(32, '0') + "\n", 1, "of no known kind"},
    {"badSecondLine", "0041:" + std::string(32, '0') + "\n0042:" + std::string(31, '0') + "\n", 2,
     "line 2: bad glyph (31 hex digits, 32 or 64 wanted)"},
    {"notHexadecimal", "0041:" + std::string(32, '0') + "\n00G2:" + std::string(32, '0') + "\n", 2,
     "line 2: bad character (not hexadecimal)"},
    {"beyondUnicode", "0041:" + std::string(32, '0') + "\n110000:" + std::string(32, '0') + "\n", 2,
     "line 2: bad character (beyond U+10FFFF)"},
    {"lineTooLong", "0041:" + std::string(32, '0') + "\n" + std::string(200, '0') + "\n", 2,
     "line 2: line too long"},
    {"onlyWide", "4E00:" + std::string(64, 'F') + "\n", 2,
     "line 1: no glyphs 8 wide (1 glyph 16 wide)"},
};

struct HexRefused : ScratchTest, ::testing::WithParamInterface<HexRefusal> {};

TEST_P(HexRefused, StatusAndLine) {
    const HexRefusal& c = GetParam();
    const std::string in = put("in.hex", Bytes(c.text.begin(), c.text.end()));
    const Outcome r = run({in, path("out.cpi")});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind("vorla-convert: " + in + ": " + c.what, 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(path("out.cpi")));
}

INSTANTIATE_TEST_SUITE_P(Table, HexRefused, ::testing::ValuesIn(hexRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- fill from a second font, and the blanks listed

const std::string consoleFonts = "/usr/share/consolefonts/";

// The bytes that --missing lists, by code page, and the whole of what it prints.
std::map<uint16_t, std::set<int>> missingOf(const std::string& out) {
    std::map<uint16_t, std::set<int>> blanks;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("vorla-convert: ", 0) == 0) continue; // what was written
        unsigned cp = 0, height = 0, byte = 0, ch = 0;
        const int read = std::sscanf(line.c_str(), "cp%u 8x%u 0x%X U+%X", &cp, &height, &byte, &ch);
        EXPECT_GE(read, 3) << line;
        EXPECT_EQ(height, 16u) << line;
        // The character named is the code page's, as the C library has it (a control code's
        // is the picture the fonts draw there).
        if (byte >= 0x20 && byte != 0x7F) {
            EXPECT_EQ(char32_t(ch), iconvChar(uint16_t(cp), uint8_t(byte))) << line;
        }
        blanks[uint16_t(cp)].insert(int(byte));
    }
    return blanks;
}

// Terminus's Lat15 set lacks the pictures of the control codes, some blocks and (in 437) the
// Greek letters; so does the VGA shape of the same set, which thus fills nothing. The full
// Greek set of the VGA shape has most of them.
struct SecondFont {
    const char* name;
    bool fills;
};
void PrintTo(const SecondFont& f, std::ostream* os) { *os << f.name; }

struct Fill : ScratchTest, ::testing::WithParamInterface<SecondFont> {};

TEST_P(Fill, ASecondFontFillsOnlyTheBlanksOfTheFirst) {
    const std::string terminus = consoleFonts + "Lat15-Terminus16.psf.gz";
    const std::string second = consoleFonts + GetParam().name + ".psf.gz";
    ASSERT_TRUE(fs::exists(terminus) && fs::exists(second))
        << "run scripts/deps.sh test (it installs console-setup-linux)";
    const auto runTo = [&](std::vector<std::string> inputs, const std::string& out) {
        inputs.insert(inputs.begin(), {"--missing", "--codepage", "437,850"});
        inputs.push_back(path(out));
        return run(inputs);
    };
    const Outcome t = runTo({terminus}, "T.CPI"), v = runTo({second}, "V.CPI"),
                  both = runTo({terminus, second}, "TV.CPI");
    ASSERT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(v.status, 0) << v.err;
    ASSERT_EQ(both.status, 0) << both.err;
    const auto blankT = missingOf(t.out), blankV = missingOf(v.out),
               blankBoth = missingOf(both.out);
    // Nothing else is printed but the line of what was written: a line per blank.
    std::size_t listed = 0;
    for (const auto& [cp, bytes] : blankBoth)
        listed += bytes.size();
    EXPECT_EQ(std::size_t(std::count(both.out.begin(), both.out.end(), '\n')), listed + 1);
    // The one warning line of the blanks stays; a font that fills nothing is told of.
    const std::string blankLine = "vorla-convert: warning: glyphs left blank, the inputs having";
    const std::string nothing = "vorla-convert: warning: " + second + " gives nothing to code page";
    EXPECT_EQ(std::count(both.err.begin(), both.err.end(), '\n'), GetParam().fills ? 1 : 3)
        << both.err;
    EXPECT_NE(both.err.find(blankLine), std::string::npos) << both.err;
    EXPECT_EQ(both.err.find(nothing) != std::string::npos, !GetParam().fills) << both.err;

    const std::vector<ReadCodepage> ct = loaded(path("T.CPI")), cv = loaded(path("V.CPI")),
                                    cb = loaded(path("TV.CPI"));
    ASSERT_EQ(cb.size(), 2u);
    for (std::size_t i = 0; i < 2; i++) {
        const uint16_t cp = uint16_t(cb[i].codepage);
        const std::set<int> none;
        const std::set<int>& bt = blankT.count(cp) ? blankT.at(cp) : none;
        const std::set<int>& bv = blankV.count(cp) ? blankV.at(cp) : none;
        const std::set<int>& bb = blankBoth.count(cp) ? blankBoth.at(cp) : none;
        // Blank together exactly where both are blank alone.
        std::set<int> common;
        std::set_intersection(bt.begin(), bt.end(), bv.begin(), bv.end(),
                              std::inserter(common, common.end()));
        EXPECT_EQ(bb, common) << cp;
        EXPECT_FALSE(bt.empty()) << cp;
        if (GetParam().fills) {
            EXPECT_LT(bb.size(), bt.size()) << cp;
            EXPECT_LT(bb.size(), bv.size()) << cp;
        } else {
            EXPECT_EQ(bb, bt) << cp;
        }
        const Bytes& g = cb[i].fonts[0].bitmap;
        for (int b = 0; b < 256; b++) {
            const Bytes& from = bt.count(b) ? cv[i].fonts[0].bitmap : ct[i].fonts[0].bitmap;
            EXPECT_TRUE(
                std::equal(g.begin() + b * 16, g.begin() + b * 16 + 16, from.begin() + b * 16))
                << cp << " byte " << b << (bt.count(b) ? " (filled)" : "");
            if (bb.count(b)) {
                EXPECT_TRUE(std::all_of(g.begin() + b * 16, g.begin() + b * 16 + 16,
                                        [](uint8_t x) { return x == 0; }))
                    << cp << " byte " << b << " listed, yet drawn";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, Fill,
                         ::testing::Values(SecondFont{"FullGreek-VGA16", true},
                                           SecondFont{"Lat15-VGA16", false}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// ---- a code page without a table

// Its ASCII is found by character; a byte beyond is blank, and listed by its value alone.
TEST_F(ScratchTest, AUnicodeFontOnACodePageWithoutATable) {
    Psf2 p;
    p.count = 96;
    for (int g = 0; g < 95; g++)
        p.table.push_back({char32_t(0x20 + g)});
    p.table.push_back({U'\u00e9'});
    const std::string in = put("in.psf", psf2(p));
    ConvertRequest r;
    r.inputs = {in};
    r.output = path("out.cpi");
    r.codepages = {30033};
    r.listMissing = true;
    const ConvertReport done = convertFonts(r, convertFiles);
    ASSERT_EQ(done.status, 0) << done.error;
    ASSERT_GE(done.notes.size(), 1u);
    EXPECT_EQ(done.notes[0], in + ": there is no character table for code page 30033: only its "
                                  "ASCII characters are known");
    // Every byte but NUL and printable ASCII is blank.
    EXPECT_EQ(done.missing.size(), 256u - 1 - 95);
    EXPECT_NE(std::find(done.missing.begin(), done.missing.end(), "cp30033 8x16 0x82"),
              done.missing.end());
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    const Bytes& g = cps[0].fonts[0].bitmap;
    const Bytes want = glyphsOf(96, 16);
    EXPECT_TRUE(std::equal(g.begin() + 0x41 * 16, g.begin() + 0x42 * 16, want.begin() + 0x21 * 16));
    EXPECT_TRUE(std::all_of(g.begin() + 0x82 * 16, g.begin() + 0x83 * 16,
                            [](uint8_t x) { return x == 0; }));
}

// ---- fonts fitted to a code page's cell

TEST_F(ScratchTest, EveryConsoleFontThatCanBeFittedConverts) {
    std::vector<std::pair<std::string, PsfCell>> fonts;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(consoleFonts, ec)) {
        const std::string p = e.path().string();
        if (p.size() < 7 || p.compare(p.size() - 7, 7, ".psf.gz") != 0) continue;
        const PsfCell c = psfCell(p);
        if (c.height >= 1 && c.height <= 32 && c.width >= 5 && c.width <= 8)
            fonts.push_back({p, c});
    }
    ASSERT_FALSE(fonts.empty()) << "run scripts/deps.sh test (it installs console-setup-linux)";
    std::map<int, int> fitted; // by the height of the input, those whose height changed
    for (const auto& [file, cell] : fonts) {
        const ConvertReport r = convertWith({file}, path("out.cpi"), {437}, true);
        ASSERT_EQ(r.status, 0) << file << ": " << r.error;
        const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
        ASSERT_EQ(cps.size(), 1u);
        const int want = cell.height <= 10 ? 8 : cell.height <= 14 ? 14 : 16;
        EXPECT_EQ(cps[0].fonts[0].height, want) << file;
        if (want != cell.height || cell.width != 8) fitted[cell.height]++;
    }
    // The console fonts that need it: 12, 13, 15 and 18 rows, and 6 wide.
    EXPECT_FALSE(fitted.empty());
}

struct FitCase {
    const char* name;
    int height, width;
    int hTop, hBottom; // the rows H inks; -1: H is blank
    int fitted;
    int shift; // rows the glyphs move down: negative where rows are dropped from the top
};

const FitCase fitCases[] = {
    {"thirteenToFourteen", 13, 8, 2, 9, 14, 1},      // baseline 9 goes to 10 of the room of 1
    {"twelveSixWideToFourteen", 12, 6, 1, 8, 14, 2}, // baseline 8 to 10: all the room above
    {"fifteenToSixteen", 15, 8, 3, 11, 16, 0},       // baseline already at 11: room below
    {"thirteenWithoutAnH", 13, 8, -1, -1, 14, 0},    // half the room of 1 above
    {"eighteenToSixteen", 18, 8, 4, 13, 16, -1},     // a row from each edge
    {"sixWideSixteenRows", 16, 6, 2, 11, 16, 0},     // only the width: kept at the left
};

struct Fit : ScratchTest, ::testing::WithParamInterface<FitCase> {};

TEST_P(Fit, GlyphByGlyph) {
    const FitCase& c = GetParam();
    Psf2 s;
    s.height = uint32_t(c.height);
    s.width = uint32_t(c.width);
    s.glyphs = glyphsOf(256, c.height);
    for (int r = 0; r < c.height; r++)
        s.glyphs[std::size_t(0x48 * c.height + r)] = r >= c.hTop && r <= c.hBottom ? 0x42 : 0;
    const std::string in = put("in.psf", psf2(s));
    const Outcome refused = run({in, path("plain.cpi")});
    // Without --fit, refused as before.
    EXPECT_EQ(refused.status, 2);
    const std::string shape =
        c.width != 8 ? "width " + std::to_string(c.width) : "height " + std::to_string(c.height);
    EXPECT_NE(refused.err.find(shape), std::string::npos) << refused.err;

    const ConvertReport r = convertWith({in}, path("out.cpi"), {437}, true);
    ASSERT_EQ(r.status, 0) << r.error;
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    ASSERT_EQ(cps[0].fonts[0].height, c.fitted);
    const uint8_t kept = uint8_t(0xFF << (8 - c.width));
    const Bytes& got = cps[0].fonts[0].bitmap;
    for (int b = 0; b < 256; b++)
        for (int row = 0; row < c.fitted; row++) {
            const int from = row - c.shift;
            const uint8_t want = from >= 0 && from < c.height
                                     ? s.glyphs[std::size_t(b * c.height + from)] & kept
                                     : 0;
            ASSERT_EQ(got[std::size_t(b * c.fitted + row)], want) << "byte " << b << " row " << row;
        }
}

INSTANTIATE_TEST_SUITE_P(Rule, Fit, ::testing::ValuesIn(fitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
