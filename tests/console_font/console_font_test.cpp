// A console font edited in place, as a user does it: Debian's console fonts and a BDF loaded,
// one glyph changed in a scripted session, saved under the same kind and compared with the
// file it came from; the glyphs found through the font's own table; every save that would
// lose something asking first.
#include "../app/session.h"
#include "../formats/drfont_bytes.h"
#include "../formats/font_bytes.h"
#include "case_names.h"
#include "run_program.h"
#include "scratch_folder.h"

#include "app/app.h"
#include "edit/edit.h"
#include "fileio/loader.h"
#include "fileio/recovery.h"
#include "fileio/writer.h"
#include "formats/code_page_font.h"
#include "formats/console_font.h"
#include "formats/psf.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "screen/views.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

using fonttest::Bytes;
using fonttest::Chars;

const std::string consoleFonts = "/usr/share/consolefonts/";
EditorState& st = editorState;
const Input yes = key(keyCode(scanY, 'y'));
const Input no = key(keyCode(scanN, 'n'));

// The file's bytes, unpacked by zlib where they are gzip (zlib passes plain files through).
Bytes unpacked(const fs::path& path) {
    Bytes out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return out;
    unsigned char buf[65536];
    for (int n; (n = gzread(f, buf, sizeof buf)) > 0;)
        out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

Bytes rawBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A PSF as the test reads it: where its glyphs lie, its height and count, and its table.
struct Psf {
    std::size_t glyphsAt = 0, count = 0;
    int height = 0;
    std::vector<Chars> table; // single characters only
};
Psf readPsf(const Bytes& b) {
    Psf p;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        p.glyphsAt = 4;
        p.height = b[3];
        p.count = b[2] & 1 ? 512 : 256;
        if (b[2] & 6) {
            std::size_t at = 4 + p.count * std::size_t(p.height);
            bool sequence = false;
            p.table.emplace_back();
            while (at + 2 <= b.size() && p.table.size() <= p.count) {
                const uint16_t u = uint16_t(b[at] | b[at + 1] << 8);
                at += 2;
                if (u == 0xFFFF) {
                    p.table.emplace_back();
                    sequence = false;
                } else if (u == 0xFFFE) {
                    sequence = true;
                } else if (!sequence) {
                    p.table.back().push_back(u);
                }
            }
            p.table.pop_back();
        }
    } else if (b.size() >= 32 && fonttest::read32(b, 0) == 0x864AB572) {
        p.glyphsAt = fonttest::read32(b, 8);
        p.count = fonttest::read32(b, 16);
        p.height = int(fonttest::read32(b, 24));
    }
    return p;
}

// The table as kbd's psfxtable reads it from a plain PSF file.
std::string psfxtable(const fs::path& plain, const fs::path& scratch) {
    const fs::path table = scratch / "table.txt";
    fs::remove(table);
    const ProgramOutcome r =
        runProgramCapturing("/usr/bin/psfxtable", "psfxtable", {"-i", plain, "-ot", table});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(table);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool haveTool(const char* path) { return fs::exists(path); }

class ConsoleFontEdit : public ::testing::Test {
  protected:
    ScratchFolder dir{"vorla-console-font"};
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }

    // "load" of path, then the editor on the screen.
    void open(const fs::path& path) {
        std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
        ASSERT_EQ(openFontSet(loadFontFile), 0) << message;
        fileNamed = true; // as start-up names it
        openEditor(false);
    }
    // F2 with the name typed, then the answers.
    void save(const fs::path& path, std::vector<Input> answers = {}) {
        headless::queueKey(fKey(2));
        headless::queueText(path.string() + "\n");
        runSession(answers);
    }
};

// ---- Debian's console fonts, each edited in one glyph and saved as its own kind

struct RealFont {
    const char* name; // in /usr/share/consolefonts, .psf.gz
    int height, count;
};
const RealFont realFonts[] = {
    {"Lat15-VGA8", 8, 256},  {"Uni2-VGA8", 8, 512},         {"Lat15-VGA14", 14, 256},
    {"Uni2-VGA14", 14, 512}, {"Lat15-Terminus16", 16, 256}, {"Uni2-VGA16", 16, 512},
};
// As installed (gzip, PSF 1), unpacked (PSF 1), and made PSF 2 with the same glyphs and table.
enum class Packing { gzip, plain, psf2 };
const char* packingName(Packing p) {
    return p == Packing::gzip ? "gzip" : p == Packing::plain ? "plain" : "psf2";
}

class RealConsoleFont : public ConsoleFontEdit,
                        public ::testing::WithParamInterface<std::tuple<RealFont, Packing>> {};

TEST_P(RealConsoleFont, SavedAsItselfChangesOnlyTheEditedGlyph) {
    const auto& [font, packing] = GetParam();
    const fs::path installed = consoleFonts + font.name + ".psf.gz";
    ASSERT_TRUE(fs::exists(installed))
        << installed << " missing: run scripts/deps.sh test (it installs console-setup-linux)";
    ASSERT_TRUE(haveTool("/usr/bin/psfxtable")) << "run scripts/deps.sh test (it installs kbd)";
    const Bytes psf1 = unpacked(installed);
    const Psf read1 = readPsf(psf1);
    ASSERT_EQ(read1.height, font.height);
    ASSERT_EQ(read1.count, std::size_t(font.count));

    fs::path in = installed, out = dir / "saved.psf.gz";
    if (packing != Packing::gzip) {
        in = dir / "in.psf";
        out = dir / "saved.psf";
        Bytes file = psf1;
        if (packing == Packing::psf2) {
            fonttest::Psf2 s;
            s.count = uint32_t(read1.count);
            s.height = uint32_t(read1.height);
            s.glyphs.assign(psf1.begin() + 4, psf1.begin() + long(4 + read1.count * font.height));
            s.table = read1.table;
            file = fonttest::psf2(s);
        }
        writeBytes(in, file);
    }
    const Bytes before = unpacked(in);
    open(in);
    EXPECT_EQ(int(fontSet.fih->numCodepages), font.count / 256);

    // The last page, character 0x41, pixel (3, 5): inverted with Space.
    for (int p = 1; p < font.count / 256; p++)
        runSession({key(kPgDn)});
    st.curChar = 0x41;
    st.pixCol = 3;
    st.pixRow = 5;
    runSession({key(kSpace)});
    save(out);
    ASSERT_TRUE(fs::exists(out)) << "nothing saved; the console printed: "
                                 << headless::consoleText();
    EXPECT_EQ(headless::consoleText().find("Lost"), std::string::npos) << "it asked";

    const Bytes after = unpacked(out);
    EXPECT_EQ(rawBytes(out)[0] == 0x1F, packing == Packing::gzip);
    ASSERT_EQ(after.size(), before.size());
    const Psf layout = readPsf(before);
    const std::size_t glyph = std::size_t(font.count - 256 + 0x41);
    const std::size_t changed = layout.glyphsAt + glyph * std::size_t(font.height) + 5;
    for (std::size_t k = 0; k < before.size(); k++)
        ASSERT_EQ(after[k], k == changed ? before[k] ^ 0x10 : before[k]) << "byte " << k;

    const fs::path plainBefore = dir / "before.psf", plainAfter = dir / "after.psf";
    writeBytes(plainBefore, before);
    writeBytes(plainAfter, after);
    const std::string table = psfxtable(plainBefore, dir);
    EXPECT_NE(table.find("U+0041"), std::string::npos);
    EXPECT_EQ(psfxtable(plainAfter, dir), table);
}

INSTANTIATE_TEST_SUITE_P(Debian, RealConsoleFont,
                         ::testing::Combine(::testing::ValuesIn(realFonts),
                                            ::testing::Values(Packing::gzip, Packing::plain,
                                                              Packing::psf2)),
                         [](const auto& info) {
                             return testName(std::get<0>(info.param).name) + "_" +
                                    packingName(std::get<1>(info.param));
                         });

// ---- a BDF with everything a BDF may carry

// 300 glyphs (two pages): comments, properties, names, metrics of their own, boxes smaller than
// the cell and set off in it, and a glyph without a code.
std::string richBdf() {
    std::string s = "STARTFONT 2.1\nCOMMENT made for the test\nFONT -test-rich-medium-r-normal--16-"
                    "160-75-75-c-80-ISO10646-1\nSIZE 16 75 75\nFONTBOUNDINGBOX 8 16 0 -4\n"
                    "STARTPROPERTIES 4\nFONT_ASCENT 12\nFONT_DESCENT 4\nCOPYRIGHT \"nobody\"\n"
                    "CHARSET_REGISTRY \"ISO10646\"\nENDPROPERTIES\nCHARS 300\n";
    for (int g = 0; g < 300; g++) {
        char head[160];
        const long code = g == 7 ? -1 : 0x20 + g;
        // Every third glyph is a box of 6 x 10 set one pixel in and two up.
        const bool small = g % 3 == 1;
        std::snprintf(head, sizeof head,
                      "STARTCHAR name%03d\nENCODING %ld\nSWIDTH %d 0\nDWIDTH 8 0\nBBX %s\n"
                      "COMMENT glyph %d\nBITMAP\n",
                      g, code, 400 + g, small ? "6 10 1 -2" : "8 16 0 -4", g);
        s += head;
        for (int r = 0; r < (small ? 10 : 16); r++) {
            char row[8];
            const int v = fonttest::glyphRow(g, r);
            std::snprintf(row, sizeof row, "%02X\n", small ? v & 0xFC : v);
            s += row;
        }
        s += "ENDCHAR\n";
    }
    return s + "ENDFONT\n";
}

std::vector<std::string> linesOf(const Bytes& b) {
    std::vector<std::string> lines;
    std::istringstream in(std::string(b.begin(), b.end()));
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

struct BdfEdit {
    const char* name;
    int glyph;    // in the file's order
    int col, row; // the pixel inverted
    bool newBox;  // it lies outside the glyph's box, which becomes the cell
};
void PrintTo(const BdfEdit& c, std::ostream* os) { *os << c.name; }
const BdfEdit bdfEdits[] = {
    {"a glyph of the whole cell", 0x41, 3, 5, false},
    {"a small box, inside it", 0x40, 3, 5, false},
    {"a small box, outside it", 0x40, 0, 0, true},
    {"the second page", 256 + 8, 7, 15, false},
};

class BdfSaved : public ConsoleFontEdit, public ::testing::WithParamInterface<BdfEdit> {};

TEST_P(BdfSaved, OnlyThatGlyphsLinesDifferAndItCompiles) {
    const BdfEdit& c = GetParam();
    const std::string text = richBdf();
    const fs::path in = dir / "rich.bdf", out = dir / "saved.bdf";
    writeBytes(in, Bytes(text.begin(), text.end()));
    open(in);
    ASSERT_EQ(int(fontSet.fih->numCodepages), 2);
    if (c.glyph >= 256) runSession({key(kPgDn)});
    st.curChar = uint16_t(c.glyph % 256);
    st.pixCol = uint16_t(c.col);
    st.pixRow = uint16_t(c.row);
    runSession({key(kSpace)});
    save(out);
    ASSERT_TRUE(fs::exists(out)) << headless::consoleText();

    const std::vector<std::string> was = linesOf(Bytes(text.begin(), text.end()));
    const std::vector<std::string> now = linesOf(rawBytes(out));
    ASSERT_EQ(now.size(), c.newBox ? was.size() + 6 : was.size());
    char start[32];
    std::snprintf(start, sizeof start, "STARTCHAR name%03d", c.glyph);
    std::size_t k = 0, n = 0;
    // The same lines up to the glyph's BBX, and after its ENDCHAR.
    while (was[k] != start) {
        ASSERT_EQ(now[n], was[k]) << "line " << k + 1;
        k++, n++;
    }
    while (was[k].rfind("BBX", 0) != 0) {
        ASSERT_EQ(now[n], was[k]);
        k++, n++;
    }
    EXPECT_EQ(now[n], c.newBox ? "BBX 8 16 0 -4" : was[k]);
    k++, n++;
    ASSERT_EQ(now[n], was[k]); // its comment
    ASSERT_EQ(now[n + 1], "BITMAP");
    k += 2, n += 2;
    int changedRows = 0;
    std::vector<std::string> rows;
    while (was[k] != "ENDCHAR")
        k++;
    while (now[n] != "ENDCHAR")
        rows.push_back(now[n++]);
    ASSERT_EQ(rows.size(), c.newBox ? 16u : c.glyph % 3 == 1 ? 10u : 16u);
    // Row by row: the cell's pixels, with the one inverted.
    const int top = c.glyph % 3 == 1 && !c.newBox ? 4 : 0, left = c.glyph % 3 == 1 && !c.newBox;
    for (int r = 0; r < int(rows.size()); r++) {
        const int y = top + r;
        int want = fonttest::glyphRow(c.glyph, c.glyph % 3 == 1 ? y - 4 : y);
        if (c.glyph % 3 == 1) want = y < 4 || y >= 14 ? 0 : (want & 0xFC) >> 1;
        if (y == c.row) want ^= 0x80 >> c.col;
        want = (want << left) & 0xFF;
        EXPECT_EQ(std::stoi(rows[std::size_t(r)], nullptr, 16), want) << "row " << r;
        changedRows++;
    }
    EXPECT_GT(changedRows, 0);
    for (; k < was.size(); k++, n++)
        ASSERT_EQ(now[n], was[k]) << "line " << k + 1;

    ASSERT_TRUE(haveTool("/usr/bin/bdftopcf")) << "run scripts/deps.sh test (xfonts-utils)";
    const ProgramOutcome r = runProgramCapturing("/usr/bin/bdftopcf", "bdftopcf",
                                                 {"-o", (dir / "saved.pcf").string(), out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::file_size(dir / "saved.pcf"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, BdfSaved, ::testing::ValuesIn(bdfEdits), caseName);

// A glyph laid out as the reader takes it, though not as a writer would: what reads back after
// an edit is the edited glyph, however its lines stand.
struct OddGlyph {
    const char* name;
    const char* body; // between ENCODING and ENDCHAR
};
void PrintTo(const OddGlyph& c, std::ostream* os) { *os << c.name; }
const OddGlyph oddGlyphs[] = {
    {"a BBX after its bitmap",
     "BBX 8 8 0 2\nBITMAP\n7E\n82\nA5\n81\nBD\n99\n81\n7E\nBBX 0 0 0 0\n"},
    {"two bitmaps", "BBX 8 2 0 2\nBITMAP\n7E\n81\nBBX 8 1 0 8\nBITMAP\n3C\n"},
    {"no BBX", "BITMAP\n"},
    {"no bitmap", "BBX 4 4 2 2\n"},
    {"a box wider than 64 pixels",
     "BBX 70 2 0 2\nBITMAP\n7E0000000000000000\n810000000000000000\n"},
};

class OddBdfGlyph : public ::testing::TestWithParam<OddGlyph> {};

TEST_P(OddBdfGlyph, EditedReadsBackAsEdited) {
    std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -4\nCHARS 2\n"
                       "STARTCHAR A\nENCODING 65\nBBX 5 7 1 0\nBITMAP\n20\n50\n88\n88\nF8\n88\n88\n"
                       "ENDCHAR\nSTARTCHAR odd\nENCODING 66\n";
    std::string body = GetParam().body;
    if (body == "BITMAP\n")
        for (int r = 0; r < 16; r++)
            body += r % 2 ? "18\n" : "24\n";
    text += body + "ENDCHAR\nENDFONT\n";
    ConsoleFont c;
    FontError error;
    ASSERT_EQ(readConsoleFont(Bytes(text.begin(), text.end()), c, error), ReadOutcome::done)
        << error.where << ": " << error.what;
    ASSERT_EQ(c.font.numGlyphs(), 2u);
    EXPECT_EQ(consoleFontBytes(c, c.font), c.original);
    // A pixel of each corner of the cell, outside any box of the glyph's own, and a row that
    // may have been drawn cleared.
    BitmapFont edited = c.font;
    uint8_t* odd = edited.glyphs.data() + std::size_t(edited.height);
    odd[0] ^= 0x81;
    odd[15] ^= 0x81;
    odd[8] = 0;
    ConsoleFont again;
    ASSERT_EQ(readConsoleFont(consoleFontBytes(c, edited), again, error), ReadOutcome::done)
        << error.where << ": " << error.what;
    EXPECT_EQ(again.font.glyphs, edited.glyphs);
}

INSTANTIATE_TEST_SUITE_P(Table, OddBdfGlyph, ::testing::ValuesIn(oddGlyphs), caseName);

// ---- a PSF table's character sequences, which a BDF has no place for

// 256 glyphs of 8 rows, glyph g showing U+0100 + g, glyph 0 also the sequences given, then the
// bytes given after the table.
Bytes psf1WithSequences(uint8_t mode, const std::vector<Chars>& sequences, const Bytes& after) {
    Bytes b = {0x36, 0x04, mode, 8};
    b.resize(4 + 256 * 8, 0x18);
    for (int g = 0; g < 256; g++) {
        fonttest::add16(b, 0x100 + uint32_t(g));
        if (g == 0)
            for (const Chars& s : sequences) {
                fonttest::add16(b, 0xFFFE);
                for (char32_t c : s)
                    fonttest::add16(b, c);
            }
        fonttest::add16(b, 0xFFFF);
    }
    b.insert(b.end(), after.begin(), after.end());
    return b;
}
Bytes psf2WithSequences(const std::vector<Chars>& sequences, const Bytes& after) {
    fonttest::Psf2 s;
    s.height = 8;
    for (int g = 0; g < 256; g++)
        s.table.push_back({char32_t(0x100 + g)});
    Bytes b = fonttest::psf2(s);
    // Glyph 0's entry ends at the first separator of the table.
    auto end = std::find(b.begin() + 32 + 256 * 8, b.end(), uint8_t(0xFF));
    Bytes more;
    for (const Chars& seq : sequences) {
        more.push_back(0xFE);
        for (char32_t c : seq)
            for (char ch : fonttest::utf8(c))
                more.push_back(uint8_t(ch));
    }
    b.insert(end, more.begin(), more.end());
    b.insert(b.end(), after.begin(), after.end());
    return b;
}

struct Sequences {
    const char* name;
    Bytes file;
    std::size_t lost; // Unicode mappings a BDF of it has no place for
};
void PrintTo(const Sequences& c, std::ostream* os) { *os << c.name; }
const Chars aAcute = {U'A', 0x301}, aGrave = {U'A', 0x300};
// Bytes after the table that look like it: a 257th entry with a sequence (a table left from a
// font of more glyphs), which no glyph of the file's has.
const Bytes entryPastTheLast = {0x41, 0x00, 0xFE, 0xFF, 0x41, 0x00, 0x01, 0x03, 0xFF, 0xFF};
const Sequences sequenceCases[] = {
    {"PSF 1 with a table", psf1WithSequences(0x02, {}, {}), 0},
    {"PSF 1 marked as having sequences", psf1WithSequences(0x06, {aAcute, aGrave}, {}), 2},
    {"PSF 1 marked by its sequences bit alone", psf1WithSequences(0x04, {aAcute}, {}), 1},
    {"PSF 1 with an entry past its last glyph", psf1WithSequences(0x02, {}, entryPastTheLast), 0},
    {"PSF 2 with sequences", psf2WithSequences({aAcute, aGrave}, {}), 2},
    {"PSF 2 with bytes like a sequence after its table",
     psf2WithSequences({aAcute}, {0xFE, 0x41, 0xFE, 0xFF}), 1},
};

class PsfSequences : public ConsoleFontEdit, public ::testing::WithParamInterface<Sequences> {};

// Counted as the reader takes the table: only what lies in a glyph's entry is a sequence.
TEST_P(PsfSequences, OnlyTheTablesOwnAreLostToABdf) {
    const Sequences& c = GetParam();
    ConsoleFont font;
    FontError error;
    ASSERT_EQ(readConsoleFont(c.file, font, error), ReadOutcome::done) << error.what;
    EXPECT_EQ(font.sequences, c.lost);
    EXPECT_EQ(glyphCharacters(font, 0), Chars{0x100});
    EXPECT_EQ(consoleFontBytes(font, font.font), c.file);
    writeBytes(dir / "in.psf", c.file);
    open(dir / "in.psf");
    const SavePlan plan = planSave("x.bdf");
    const std::string lost = c.lost == 0   ? ""
                             : c.lost == 1 ? "1 Unicode mapping"
                                           : std::to_string(c.lost) + " Unicode mappings";
    EXPECT_EQ(plan.lost, lost.empty() ? std::vector<std::string>{} : std::vector{lost});
}

INSTANTIATE_TEST_SUITE_P(Table, PsfSequences, ::testing::ValuesIn(sequenceCases), caseName);

// ---- the font's own table: the title, and typing a character

struct Found {
    const char* name;
    const char* font;
    std::string typed;
    int page, cell;
    const char* title; // after the file name
};
void PrintTo(const Found& c, std::ostream* os) { *os << c.name; }
const Found founds[] = {
    {"W with a circumflex on the second page", "Uni2-VGA16", "Ŵ", 1, 0x62,
     " - glyphs 256-511 8x16 - 0x162 Ŵ - VORLA"},
    {"W with a circumflex in Terminus", "Uni2-Terminus16", "Ŵ", 1, 0x60,
     " - glyphs 256-511 8x16 - 0x160 Ŵ - VORLA"},
    {"a letter on the first page", "Uni2-VGA16", "A", 0, 0x41,
     " - glyphs 0-255 8x16 - 0x41 A - VORLA"},
    {"the euro sign in Lat15", "Lat15-Terminus16", "€", 0, 0xEE,
     " - glyphs 0-255 8x16 - 0xEE € - VORLA"},
};

class FoundByItsTable : public ConsoleFontEdit, public ::testing::WithParamInterface<Found> {};

TEST_P(FoundByItsTable, FromEitherPage) {
    const Found& c = GetParam();
    const fs::path path = consoleFonts + c.font + ".psf.gz";
    ASSERT_TRUE(fs::exists(path)) << "run scripts/deps.sh test (console-setup-linux)";
    for (int from = 0; from < 2; from++) {
        SCOPED_TRACE(from);
        open(path);
        if (from) runSession({key(kPgDn)});
        st.curChar = 0x10;
        redrawScreen();
        headless::queueText(c.typed);
        runSession({});
        EXPECT_EQ(st.curCp, c.page);
        EXPECT_EQ(st.curChar, c.cell);
        EXPECT_EQ(headless::windowTitle(), std::string(c.font) + ".psf.gz" + c.title);
        EXPECT_EQ(diffFromFullRedraw(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, FoundByItsTable, ::testing::ValuesIn(founds), caseName);

// ---- saves that would lose something ask first

struct Lossy {
    const char* name;
    void (*setup)(ConsoleFontEdit& t, const fs::path& dir);
    const char* saveAs;
    std::string asked; // what the box says
    Bytes begins;      // the saved file's first bytes on y
};
void PrintTo(const Lossy& c, std::ostream* os) { *os << c.name; }

void loadInstalled(ConsoleFontEdit& t, const char* font) {
    // Through the load command's own path, as "load" reads it.
    std::snprintf(fileName, sizeof fileName, "%s%s.psf.gz", consoleFonts.c_str(), font);
    ASSERT_EQ(openFontSet(loadFontFile), 0) << message;
    (void)t;
    openEditor(false);
}

const Bytes fontMagic = {0xFF, 'F', 'O', 'N', 'T', ' ', ' ', ' '};
const Bytes psf2Magic = {0x72, 0xB5, 0x4A, 0x86};
const Bytes bdfMagic = {'S', 'T', 'A', 'R', 'T', 'F', 'O', 'N', 'T'};

class LossySave : public ConsoleFontEdit, public ::testing::WithParamInterface<Lossy> {
  public:
    void openIn(const fs::path& path) { open(path); }
};

const Lossy lossies[] = {
    {"a 512 glyph PSF as a FONT file",
     [](ConsoleFontEdit& t, const fs::path&) { loadInstalled(t, "Uni2-VGA16"); }, "x.cpi",
     "Lost: ", fontMagic},
    {"a PSF with its table as BDF",
     [](ConsoleFontEdit& t, const fs::path&) { loadInstalled(t, "Lat15-Terminus16"); }, "x.bdf",
     "Unicode mappings", bdfMagic},
    {"a BDF as PSF",
     [](ConsoleFontEdit& t, const fs::path& dir) {
         const std::string text = richBdf();
         writeBytes(dir / "rich.bdf", Bytes(text.begin(), text.end()));
         static_cast<LossySave&>(t).openIn(dir / "rich.bdf");
     },
     "x.psf", "Lost: BDF properties", psf2Magic},
    {"six code pages as PSF",
     [](ConsoleFontEdit&, const fs::path&) {
         ASSERT_TRUE(loadFixture("EGA.CPI"));
         openEditor(false);
     },
     "x.psf", "Lost: 5 other code pages,", psf2Magic},
    {"six code pages as a gzipped BDF",
     [](ConsoleFontEdit&, const fs::path&) {
         ASSERT_TRUE(loadFixture("EGA.CPI"));
         openEditor(false);
     },
     "x.bdf.gz",
     "Lost: 5 other code pages,",
     {0x1F, 0x8B}},
    {"a DR-DOS file without its fonts of 6 rows",
     [](ConsoleFontEdit& t, const fs::path& dir) {
         fonttest::Drfont d;
         d.pages = {{437, {6, 8, 14, 16}, {}}, {850, {6, 16}, {}}};
         writeBytes(dir / "DR.CPI", fonttest::drfontBytes(d).bytes);
         static_cast<LossySave&>(t).openIn(dir / "DR.CPI");
     },
     "x.cpi", "Lost: 2 fonts of 6 rows", fontMagic},
    {"a cell drawn past the last glyph",
     [](ConsoleFontEdit& t, const fs::path& dir) {
         fonttest::Psf2 s;
         s.count = 300;
         writeBytes(dir / "300.psf", fonttest::psf2(s));
         static_cast<LossySave&>(t).openIn(dir / "300.psf");
         runSession({key(kPgDn)});
         st.curChar = 0x80;
         runSession({key(kSpace)});
     },
     "x.psf", "Lost: 1 cell past the end", psf2Magic},
};

TEST_P(LossySave, AsksFirstNWritesNothingYWrites) {
    const Lossy& c = GetParam();
    c.setup(*this, dir.path);
    const fs::path out = dir / c.saveAs;
    const std::string name = fileName;
    save(out, {no});
    EXPECT_EQ(fileName, name) << "the name changed with nothing written";
    EXPECT_NE(headless::consoleText().find(c.asked), std::string::npos) << headless::consoleText();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(diffFromFullRedraw(), "");
    save(out, {yes});
    ASSERT_TRUE(fs::exists(out));
    const Bytes saved = rawBytes(out);
    ASSERT_GE(saved.size(), c.begins.size());
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + long(c.begins.size())), c.begins);
}

INSTANTIATE_TEST_SUITE_P(Table, LossySave, ::testing::ValuesIn(lossies), caseName);

// DR-DOS's files and raw fonts load where the loader would refuse them: the first as its code
// pages at the heights a FONT file holds, the second as code page 437.
TEST_F(ConsoleFontEdit, DosFontsLoadAndSave) {
    fonttest::Drfont d;
    d.heights = {8, 14, 16};
    d.pages = {{437, {8, 14, 16}, {}}, {850, {16}, {}}};
    for (int b = 0; b < 256; b++)
        d.pages[1].index[std::size_t(b)] = uint16_t(299 - b);
    writeBytes(dir / "DR.CPI", fonttest::drfontBytes(d).bytes);
    open(dir / "DR.CPI");
    ASSERT_EQ(fontSet.fih->numCodepages, 2);
    EXPECT_EQ(fontSet.cpeh[1]->codepage, 850);
    EXPECT_EQ(fontOf(1, 16), fonttest::drExpected(d.pages[1], 16));
    // Nothing left out, nothing asked: saved under its name it is a FONT file of the same glyphs.
    save(dir / "DR.CPI");
    EXPECT_EQ(headless::consoleText().find("Lost"), std::string::npos);
    const Bytes saved = rawBytes(dir / "DR.CPI");
    ASSERT_GE(saved.size(), fontMagic.size());
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8), fontMagic);
    open(dir / "DR.CPI");
    EXPECT_EQ(fontOf(1, 16), fonttest::drExpected(d.pages[1], 16));

    const Bytes raw = fonttest::glyphsOf(256, 14);
    writeBytes(dir / "FONT.F14", raw);
    open(dir / "FONT.F14");
    ASSERT_EQ(fontSet.fih->numCodepages, 1);
    EXPECT_EQ(fontSet.cpeh[0]->codepage, 437);
    EXPECT_EQ(st.curHeight, 14);
    EXPECT_EQ(fontOf(0, 14), raw);
    // One pixel drawn, saved as itself: the raw font with that glyph changed alone.
    st.curChar = 0x41;
    runSession({key(kSpace)});
    const Bytes edited = fontOf(0, 14);
    ASSERT_NE(edited, raw);
    EXPECT_TRUE(std::equal(raw.begin(), raw.begin() + 0x41 * 14, edited.begin()));
    EXPECT_TRUE(std::equal(raw.begin() + 0x42 * 14, raw.end(), edited.begin() + 0x42 * 14));
    save(dir / "FONT.F14");
    EXPECT_EQ(headless::consoleText().find("Lost"), std::string::npos);
    EXPECT_EQ(rawBytes(dir / "FONT.F14"), edited);
}

// Once saved, the file named is the FONT file: a save of it again loses nothing.
TEST_F(ConsoleFontEdit, ADrfontSavedOnceAsksNoMore) {
    fonttest::Drfont d;
    d.pages = {{437, {6, 8, 14, 16}, {}}};
    writeBytes(dir / "DR.CPI", fonttest::drfontBytes(d).bytes);
    open(dir / "DR.CPI");
    save(dir / "DR.CPI", {yes});
    EXPECT_NE(headless::consoleText().find("Lost: 1 font of 6 rows"), std::string::npos)
        << headless::consoleText();
    EXPECT_EQ(rawBytes(dir / "DR.CPI")[0], 0xFF);
    // Asked again, n would keep the file from being written.
    fs::remove(dir / "DR.CPI");
    save(dir / "DR.CPI", {no});
    EXPECT_TRUE(fs::exists(dir / "DR.CPI"));
}

TEST_F(ConsoleFontEdit, DamagedDosFontsAreRefused) {
    fonttest::Drfont d;
    d.pages = {{437, {6, 8, 14, 16}, {}}};
    fonttest::DrLayout l = fonttest::drfontBytes(d);
    l.bytes[l.info[0]] = 1; // the version of FONT files
    writeBytes(dir / "DR.CPI", l.bytes);
    std::snprintf(fileName, sizeof fileName, "%s", (dir / "DR.CPI").c_str());
    EXPECT_EQ(openFontSet(loadFontFile), 118);
    EXPECT_STREQ(message, "118:Unusable font, version 1\n") << message;
    EXPECT_EQ(fontSet.fih, nullptr);
    // Only DR-DOS's fonts of 6 rows: nothing a FONT file holds.
    fonttest::Drfont six;
    six.heights = {6};
    six.pages = {{437, {6}, {}}};
    writeBytes(dir / "SIX.CPI", fonttest::drfontBytes(six).bytes);
    std::snprintf(fileName, sizeof fileName, "%s", (dir / "SIX.CPI").c_str());
    EXPECT_EQ(openFontSet(loadFontFile), 118);
    EXPECT_STREQ(message, "118:Unusable font, no font of 8, 14 or 16 rows\n") << message;
}

// What a FONT file of a console font leaves blank is said in the question, counted as
// vorla-convert counts it.
TEST_F(ConsoleFontEdit, TheBlankCountIsVorlaConvertsOwn) {
    const std::string font = consoleFonts + "Lat15-Terminus16.psf.gz";
    ASSERT_TRUE(fs::exists(font));
    const ProgramOutcome conv = runProgramCapturing(VORLA_BIN_DIR "/vorla-convert", "vorla-convert",
                                                    {font, (dir / "c.cpi").string()});
    ASSERT_EQ(conv.status, 0) << conv.err;
    const std::string tail = "of code page 437";
    const std::size_t at = conv.err.find(tail);
    ASSERT_NE(at, std::string::npos) << conv.err;
    const std::size_t from = conv.err.rfind(' ', at - 2) + 1;
    const std::string count = conv.err.substr(from, at - 1 - from);

    open(font);
    // The question waits for its answer: the box as the user sees it.
    save(dir / "x.cpi");
    const std::string line = count + " characters of cp437 have no glyph";
    EXPECT_EQ(headless::consoleText().rfind("Lost: ", 0), 0u) << headless::consoleText();
    std::vector<uint8_t> shown;
    for (int y = 208; y < 216; y++)
        for (int x = 152; x < 488; x++)
            shown.push_back(headless::pixel(x, y));
    // Its second row, drawn again by itself.
    setFillMask(solidFill);
    setColor(colourBlack);
    drawRect(rectFilled, 152, 208, 487, 215);
    setColor(colourBrown);
    moveTo(152, 208);
    drawText("\xB1");
    moveTo(480, 208);
    drawText("\xB1");
    setColor(colourLightGrey);
    moveTo(160, 208);
    drawText(line.c_str());
    std::vector<uint8_t> want;
    for (int y = 208; y < 216; y++)
        for (int x = 152; x < 488; x++)
            want.push_back(headless::pixel(x, y));
    EXPECT_EQ(shown, want) << "the box's second row does not read \"" << line << "\"";
    // Answered, the box goes with the rest of the command.
    redrawScreen();
    save(dir / "x.cpi", {no});
    EXPECT_FALSE(fs::exists(dir / "x.cpi"));
    EXPECT_EQ(diffFromFullRedraw(), "");
}

// Nothing lost, nothing asked: a FONT set of one font as PSF, and it is that font.
TEST_F(ConsoleFontEdit, OneFontAsPsfAsksNothing) {
    buildFontSet({{850, {14}}});
    openEditor(false);
    const fs::path out = dir / "one.psf";
    save(out);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(headless::consoleText().find("Lost"), std::string::npos);
    const Bytes saved = rawBytes(out);
    const Psf p = readPsf(saved);
    EXPECT_EQ(p.height, 14);
    EXPECT_EQ(p.count, 256u);
    EXPECT_EQ(Bytes(saved.begin() + long(p.glyphsAt), saved.begin() + long(p.glyphsAt + 256 * 14)),
              fontOf(0, 14));
}

// The commands that would change a console font's pages or height are refused.
TEST_F(ConsoleFontEdit, ItsPagesAndHeightStay) {
    fonttest::Psf2 s;
    s.count = 512;
    writeBytes(dir / "two.psf", fonttest::psf2(s));
    open(dir / "two.psf");
    for (int f : {5, 6, 7, 9}) {
        SCOPED_TRACE(f);
        headless::queueKey(fKey(f));
        runSession({key(kEnter)});
        EXPECT_EQ(lastError, 318);
        EXPECT_EQ(std::string(message).rfind("318:A PSF or BDF font ", 0), 0u) << message;
        EXPECT_EQ(int(fontSet.fih->numCodepages), 2);
        EXPECT_EQ(fontSet.cpeh[1]->codepage, 256);
        EXPECT_EQ(+fontSet.cpih[0]->numFonts, 1);
    }
}

// The status row and the code-page list name the pages.
// A PSF in a DOS code page's own order, as one made from a FONT file is, names its first page
// (in the status row and the list) by that code page; with two glyphs' characters swapped it
// is in no code page's order.
TEST_F(ConsoleFontEdit, AFirstPageInACodePagesOrderIsNamedByIt) {
    BitmapFont font;
    font.height = 16;
    font.glyphs = fonttest::glyphsOf(256, 16);
    BitmapFont tabled = withCodePageTable(font, 850);
    writeBytes(dir / "ordered.psf", writePsf2(tabled));
    std::swap(tabled.code[0x41], tabled.code[0x42]);
    writeBytes(dir / "swapped.psf", writePsf2(tabled));
    for (const auto& [file, page] : {std::pair{"ordered.psf", "cp850"}, {"swapped.psf", "#0"}}) {
        open(dir / file);
        EXPECT_EQ(pageName(heldConsoleFont, 0), page) << file;
    }
}

TEST_F(ConsoleFontEdit, ThePagesAreNamed) {
    fonttest::Psf2 s;
    s.count = 300;
    writeBytes(dir / "two.psf", fonttest::psf2(s));
    open(dir / "two.psf");
    runSession({key(kPgDn)});
    st.curChar = 0x2B;
    // The title tells the glyphs that the last page holds.
    showWindowTitle();
    EXPECT_EQ(headless::windowTitle(), "two.psf - glyphs 256-299 8x16 - 0x12B - VORLA");
    auto area = [](int x1, int y1, int x2, int y2) {
        std::vector<uint8_t> out;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                out.push_back(headless::pixel(x, y));
        return out;
    };
    // The page and height fields of the status row, and the list's two entries.
    const std::vector<uint8_t> row = area(120, 0, 231, 7), list = area(328, 16, 431, 23);
    clearScreen();
    setColor(colourGreen);
    moveTo(120, 0);
    drawText("\xB0\xB0\xB0\xB0#256\xB0"
             "8x16\xB0");
    setColor(colourRed);
    moveTo(328, 16);
    drawText("   #0");
    setColor(colourGreen);
    moveTo(376, 16);
    drawText(" #256");
    EXPECT_EQ(area(120, 0, 231, 7), row);
    EXPECT_EQ(area(328, 16, 431, 23), list);

    // An edit marks the name as on a code page.
    redrawScreen();
    runSession({key(kSpace)});
    const std::vector<uint8_t> marked = area(232, 0, 639, 7);
    setFillMask(solidFill);
    setColor(colourBlack);
    drawRect(rectFilled, 232, 0, 639, 7);
    setColor(colourGreen);
    moveTo(232, 0);
    drawText((std::string(fileName) + "*" + std::string(51, '\xB0')).c_str());
    const std::vector<uint8_t> want = area(232, 0, 639, 7);
    EXPECT_EQ(marked, want) << fileName;
}

// Ctrl+S writes a console font back as itself; Esc at load keeps it, as itself.
TEST_F(ConsoleFontEdit, CtrlSAndEscKeepItsKind) {
    const fs::path in = dir / "Uni2-VGA8.psf.gz";
    fs::copy_file(consoleFonts + "Uni2-VGA8.psf.gz", in);
    const Bytes was = unpacked(in);
    open(in);
    runSession({key(kPgDn)});
    headless::queueKey(fKey(3));
    runSession({key(0x011B)}); // Esc at the load's prompt
    ASSERT_TRUE(consoleFontHeld());
    EXPECT_EQ(heldConsoleFont.font.numGlyphs(), 512u);
    EXPECT_EQ(st.curCp, 1);
    st.curChar = 0x20;
    runSession({key(kSpace), key(keyCode(scanS, ctrlChar('S')), modCtrl)});
    EXPECT_EQ(headless::consoleText().find("Lost"), std::string::npos) << "it asked";
    const Bytes now = unpacked(in);
    ASSERT_EQ(now.size(), was.size());
    std::vector<std::size_t> differ;
    for (std::size_t k = 0; k < was.size(); k++)
        if (now[k] != was[k]) differ.push_back(k);
    ASSERT_EQ(differ.size(), 1u);
    const std::size_t glyph = (differ[0] - 4) / 8;
    EXPECT_EQ(glyph, 256u + 0x20);
}

// A recovered console font is of its own kind, with the edit in it.
TEST_F(ConsoleFontEdit, TheRecoveryCopyIsOfTheLoadedKind) {
    const fs::path state = dir / "state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    const fs::path in = dir / "Lat15-Terminus16.psf.gz";
    fs::copy_file(consoleFonts + "Lat15-Terminus16.psf.gz", in);
    open(in);
    st.curChar = 0x41;
    runSession({key(kSpace)});
    const RecoveryCopy written = writeRecoveryCopy();
    unsetenv("XDG_STATE_HOME");
    ASSERT_TRUE(written.written) << written.path;
    const std::string& path = written.path;
    EXPECT_EQ(path.rfind((state / "vorla/recovery/Lat15-Terminus16-").string(), 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 7), ".psf.gz");
    const Bytes copy = unpacked(path), was = unpacked(in);
    ASSERT_EQ(copy.size(), was.size());
    EXPECT_EQ(rawBytes(path)[0], 0x1F);
    std::size_t differ = 0;
    for (std::size_t k = 0; k < was.size(); k++)
        differ += copy[k] != was[k];
    EXPECT_EQ(differ, 1u);
}

} // namespace
