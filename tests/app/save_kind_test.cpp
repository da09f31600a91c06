// What a save writes, by the kind the file was read in and the name it is saved under: a name
// of no kind of its own keeps the file's kind, a name of a kind the editor writes gets that
// kind, and one of a kind it cannot write here asks first, naming that kind and offering a
// name of the kind written.
#include "../formats/font_bytes.h"
#include "../screen/screen_support.h"
#include "case_names.h"
#include "scratch_folder.h"
#include "session.h"

#include "app/help.h"
#include "edit/edit.h"
#include "edit/history.h"
#include "fileio/commands.h"
#include "fileio/loader.h"
#include "formats/gzip.h"
#include "formats/kind_table.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using fonttest::Bytes;
using screentest::textAt;

Bytes bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes unpacked(const Bytes& b) {
    Bytes plain;
    FontError error;
    return isGzip(b) && gunzip(b, maxFontBytes, plain, error) ? plain : b;
}

// The kind a file is, by its content, as the table of kinds names it; "gzip " before a
// compressed one, and a PSF by its version.
std::string kindOfFile(const Bytes& file) {
    const Bytes b = unpacked(file);
    const std::string gz = isGzip(file) ? "gzip " : "";
    if (b.size() >= 2 && b[0] == 0x36 && b[1] == 0x04) return gz + "PSF 1";
    const FontKind kind = fontKindOf(b);
    for (const FontKindRow& row : fontKindRows())
        if (row.content == kind) return gz + row.name;
    return gz + "unknown";
}

// The files a case starts from, in its folder.
// A character for each glyph, none a control character: box drawing in place of them.
std::vector<fonttest::Chars> latinTable(int count) {
    std::vector<fonttest::Chars> table;
    for (int g = 0; g < count; g++) {
        const bool control = g < 0x20 || (g >= 0x7F && g < 0xA0);
        table.push_back({char32_t(control ? 0x2500 + g : g)});
    }
    return table;
}
Bytes psf2WithTable(int height) {
    fonttest::Psf2 s;
    s.height = uint32_t(height);
    s.table = latinTable(256);
    return fonttest::psf2(s);
}
Bytes bdfOf16() {
    std::vector<fonttest::BdfGlyph> glyphs;
    for (int g = 0x20; g < 0x80; g++)
        glyphs.push_back({g, std::vector<std::string>(16, g & 1 ? "18" : "3C")});
    const std::string text = fonttest::bdf(16, glyphs);
    return Bytes(text.begin(), text.end());
}
Bytes fixtureBytes(const char* name) { return bytesOf(fixture(name)); }

struct KindCase {
    const char* name;
    const char* file; // read, in the case's folder
    Bytes (*bytes)();
    // After an edit, F2 and a name (\x3c, {} for the case's folder) or Ctrl+S (\x13); then,
    // once the question is asked, the answers (\x1b is Esc).
    const char* keys;
    const char* written; // the file that holds the set afterwards ("" for none)
    const char* kind;    // of that file, as kindOfFile says
    bool inPlace;        // written back as read but for the edited glyph's bytes
    // The question's title and lines, as the box shows them; none when nothing is asked.
    std::vector<std::string> asked;
    const char* answers;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

Bytes cpx() { return fixtureBytes("EGA.CPX"); }

const KindCase kindCases[] = {
    // Ctrl+S under the file's own name: the kind it was read in.
    {"a PSF without ending stays PSF",
     "myfont",
     [] { return psf2WithTable(16); },
     "\x13",
     "myfont",
     "PSF 2",
     true,
     {},
     ""},
    {"a gzipped PSF 1 without ending stays so",
     "myfont",
     [] { return gzipBytes(fonttest::psf1(14, 256, latinTable(256))); },
     "\x13",
     "myfont",
     "gzip PSF 1",
     true,
     {},
     ""},
    {"a BDF without ending stays BDF", "font", bdfOf16, "\x13", "font", "BDF", true, {}, ""},
    {"a raw font .fnt stays raw",
     "vga.fnt",
     [] { return fonttest::glyphsOf(256, 14); },
     "\x13",
     "vga.fnt",
     "raw font",
     true,
     {},
     ""},
    {"a raw font without ending stays raw",
     "vga",
     [] { return fonttest::glyphsOf(256, 16); },
     "\x13",
     "vga",
     "raw font",
     true,
     {},
     ""},
    {"a FONT file without ending stays FONT",
     "ega",
     [] { return fixtureBytes("EGA.CPI"); },
     "\x13",
     "ega",
     "FONT file",
     false,
     {},
     ""},
    // A name's ending of a kind the editor writes: that kind.
    {"a PSF as .psf1",
     "myfont",
     [] { return psf2WithTable(16); },
     "\x3c{}/x.psf1\n",
     "x.psf1",
     "PSF 1",
     false,
     {},
     ""},
    {"a PSF as .hex",
     "myfont",
     [] { return psf2WithTable(16); },
     "\x3c{}/x.hex\n",
     "x.hex",
     "Unifont hex",
     false,
     {},
     ""},
    {"a PSF as .png, its table lost",
     "myfont",
     [] { return psf2WithTable(16); },
     "\x3c{}/x.png\n",
     "x.png",
     "PNG",
     false,
     {"Saving as PNG", "Lost: Unicode table"},
     "y"},
    {"a raw font of 16 rows as .hex",
     "vga",
     [] { return fonttest::glyphsOf(256, 16); },
     "\x3c{}/x.hex\n",
     "x.hex",
     "Unifont hex",
     false,
     {},
     ""},
    {"six code pages as .png",
     "EGA.CPI",
     [] { return fixtureBytes("EGA.CPI"); },
     "\x3c{}/x.png\n",
     "x.png",
     "PNG",
     false,
     {"Saving as PNG", "Lost: 5 other code pages,", "2 other heights"},
     "y"},
    // One the editor cannot write here: asked, with the kind named and a name offered.
    {"a raw font of 14 rows as .hex asks",
     "vga.fnt",
     [] { return fonttest::glyphsOf(256, 14); },
     "\x3c{}/x.hex\n",
     "x.hex",
     "raw font",
     false,
     {"Saving as raw font", "Not a Unifont hex", "n: a name, Tab gives x.f14"},
     "y"},
    {"a .CPX saved asks first, y writes it plain",
     "EGA.CPX",
     cpx,
     "\x13",
     "EGA.CPX",
     "FONT file",
     false,
     {"Saving as FONT file", "Not a compressed FONT file", "n: a name, Tab gives EGA.CPI"},
     "y"},
    {"a .CPX saved asks first, n and Tab give the .CPI name",
     "EGA.CPX",
     cpx,
     "\x13",
     "EGA.CPI",
     "FONT file",
     false,
     {"Saving as FONT file", "Not a compressed FONT file", "n: a name, Tab gives EGA.CPI"},
     "n\t\n"},
    {"a .CPX saved asks first, Esc twice writes nothing",
     "EGA.CPX",
     cpx,
     "\x13",
     "",
     "",
     false,
     {"Saving as FONT file", "Not a compressed FONT file", "n: a name, Tab gives EGA.CPI"},
     "\x1b\x1b"},
    {"a FONT file as .cpx asks",
     "EGA.CPI",
     [] { return fixtureBytes("EGA.CPI"); },
     "\x3c{}/new.cpx\n",
     "new.cpx",
     "FONT file",
     false,
     {"Saving as FONT file", "Not a compressed FONT file", "n: a name, Tab gives new.cpi"},
     "y"},
    {"a PSF as .ttf asks, y keeps it PSF",
     "myfont.psf.gz",
     [] { return gzipBytes(psf2WithTable(16)); },
     "\x3c{}/x.ttf\n",
     "x.ttf",
     "gzip PSF 2",
     false,
     {"Saving as PSF", "Not a TrueType or OpenType font", "n: a name, Tab gives x.psf.gz"},
     "y"},
    {"a BDF as .pcf.gz asks, n Esc writes nothing",
     "font.bdf",
     bdfOf16,
     "\x3c{}/x.pcf.gz\n",
     "",
     "",
     false,
     {"Saving as BDF", "Not a PCF or OpenType bitmap font", "n: a name, Tab gives x.bdf"},
     "n\x1b"},
};

class SaveKind : public ::testing::TestWithParam<KindCase> {
  protected:
    void SetUp() override {
        resetEverything();
        // The compressed file is read through cpx2cpi, found on PATH.
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", (std::string(VORLA_BIN_DIR) + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        resetEverything();
    }
    ScratchFolder dir{"vorla-save-kind"};
    std::string oldPath;
};

// The keys of the text: \x13 Ctrl+S, \x3c F2, {} the case's folder.
std::vector<Input> keysOf(const std::string& text, const std::string& folder) {
    std::vector<Input> keys;
    for (std::size_t k = 0; k < text.size(); k++) {
        if (text.compare(k, 2, "{}") == 0) {
            for (const char ch : folder)
                keys.push_back(key(keyCodeForChar(static_cast<unsigned char>(ch))));
            k++;
        } else if (text[k] == '\x13') {
            keys.push_back(ctrl('S'));
        } else if (text[k] == '\x3c') {
            keys.push_back(key(fKey(2)));
        } else {
            keys.push_back(
                key(text[k] == '\t' ? kTab : keyCodeForChar(static_cast<unsigned char>(text[k]))));
        }
    }
    return keys;
}

TEST_P(SaveKind, WritesTheKindItShouldOrAsksFirst) {
    const KindCase& c = GetParam();
    const fs::path read = dir / c.file;
    const Bytes original = c.bytes();
    ASSERT_FALSE(original.empty());
    writeBytes(read, original);
    std::snprintf(fileName, nameSize, "%s", read.c_str());
    ASSERT_EQ(openFontSet(loadFontFile), 0) << message;
    fileNamed = true;
    openEditor(false);
    // One pixel of the glyph of 'A' changed, on the first page.
    editorState.curChar = 0x41;
    runSession({key(kSpace)});

    // The keys alone end while the question waits, the box as the user sees it; nothing is
    // written yet, and the keys again with the answers give them.
    runSession(keysOf(c.keys, dir.path.string()));
    if (!c.asked.empty()) {
        // The title in the frame, the first line as the console writes it, the others on
        // rows of their own.
        EXPECT_TRUE(textAt(160, 184, c.asked[0], colourBrown)) << c.asked[0];
        EXPECT_EQ(headless::consoleText(), c.asked[1]);
        for (std::size_t k = 2; k < c.asked.size(); k++)
            EXPECT_TRUE(textAt(160, 208 + 8 * int(k - 2), c.asked[k], colourLightGrey))
                << c.asked[k];
        EXPECT_EQ(bytesOf(read), original);
        runSession(keysOf(std::string(c.keys) + c.answers, dir.path.string()));
    } else {
        EXPECT_EQ(headless::consoleText(), "") << "it asked";
    }
    EXPECT_EQ(headless::pendingKeys(), 0);

    if (*c.written) {
        const fs::path out = dir / c.written;
        ASSERT_TRUE(fs::exists(out))
            << "nothing written; the console printed " << headless::consoleText();
        EXPECT_EQ(kindOfFile(bytesOf(out)), c.kind);
        if (c.inPlace) {
            // The glyph's row, or in a BDF its two digits.
            const Bytes before = unpacked(original), after = unpacked(bytesOf(out));
            ASSERT_EQ(after.size(), before.size());
            std::size_t differ = 0;
            for (std::size_t k = 0; k < before.size(); k++)
                differ += after[k] != before[k];
            EXPECT_GE(differ, 1u);
            EXPECT_LE(differ, 2u);
        }
        // A kind the editor cannot open again leaves the set its own file and its changes.
        const bool copyOnly = std::string(c.kind) == "PNG" || std::string(c.kind) == "Unifont hex";
        EXPECT_EQ(fileName, copyOnly ? read.string() : out.string());
        EXPECT_EQ(fontSetModified(), copyOnly);
    } else {
        EXPECT_TRUE(fontSetModified());
        EXPECT_EQ(fileName, read.string());
    }
    // The file read is replaced only by a save under its own name.
    if (read != dir / c.written) {
        EXPECT_EQ(bytesOf(read), original);
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path))
        files++;
    EXPECT_EQ(files, read == dir / c.written || !*c.written ? 1u : 2u) << "another file written";
    EXPECT_EQ(diffFromFullRedraw(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SaveKind, ::testing::ValuesIn(kindCases), caseName);

} // namespace

// A refused save's box names the kind it was saving; a FONT file's keeps its own title.
struct RefusalCase {
    const char* name;
    const char* file;
    Bytes (*bytes)();
    const char* keys; // as for KindCase, ending while the refusal's box waits
    const char* title;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase refusalCases[] = {
    {"a PSF under a name of no kind", "myfont", [] { return psf2WithTable(16); }, "\x3c{}/gone/x\n",
     "PSF file not saved"},
    {"a PSF whose folder has gone, Ctrl+S", "myfont", [] { return psf2WithTable(16); }, "\x13",
     "PSF file not saved"},
    {"a PSF as a FONT file", "myfont", [] { return psf2WithTable(16); }, "\x3c{}/gone/x.cpi\ny",
     "CPI file not saved"},
    {"a raw font", "vga.fnt", [] { return fonttest::glyphsOf(256, 14); }, "\x3c{}/gone/x.f14\n",
     "raw font not saved"},
    {"a FONT file", "EGA.CPI", [] { return fixtureBytes("EGA.CPI"); }, "\x3c{}/gone/x\n",
     "CPI file not saved"},
    {"a FONT file as PNG", "EGA.CPI", [] { return fixtureBytes("EGA.CPI"); },
     "\x3c{}/gone/x.png\ny", "PNG file not saved"},
    {"a FONT file as BDF", "EGA.CPI", [] { return fixtureBytes("EGA.CPI"); },
     "\x3c{}/gone/x.bdf\ny", "BDF file not saved"},
};

class SaveRefusal : public SaveKind {};

TEST_F(SaveRefusal, TheBoxNamesTheKindBeingSaved) {
    for (const RefusalCase& c : refusalCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        fs::create_directory(dir / "gone");
        const fs::path read = dir / "gone" / c.file;
        writeBytes(read, c.bytes());
        std::snprintf(fileName, nameSize, "%s", read.c_str());
        ASSERT_EQ(openFontSet(loadFontFile), 0) << message;
        fileNamed = true;
        openEditor(false);
        runSession({key(kSpace)});
        fs::remove_all(dir / "gone");
        runSession(keysOf(c.keys, dir.path.string()));
        const std::string shown = headless::consoleText();
        const std::string refused = "200:Cannot create file at this path\n";
        EXPECT_TRUE(shown.ends_with(refused)) << shown;
        EXPECT_TRUE(textAt(160, 184, c.title, colourBrown));
        EXPECT_TRUE(textAt(160 + 8 * int(std::strlen(c.title)), 184, "\xB1", colourBrown))
            << "more after the title";
    }
}

// The usage that --help prints names every kind the editor opens, with its endings.
TEST(Usage, NamesEveryKindTheEditorOpens) {
    std::string text = usageText();
    std::replace(text.begin(), text.end(), '\n', ' ');
    for (const FontKindRow& row : fontKindRows()) {
        if (!row.editorOpens) continue;
        const std::string family =
            row.content == FontKind::fontFile ? "FONT or FONT.NT file" : row.family;
        EXPECT_NE(text.find(" " + family + " ("), std::string::npos) << family;
        for (const char* e : row.readEndings)
            if (e) {
                const bool listed = text.find(std::string(e) + ",") != std::string::npos ||
                                    text.find(std::string(e) + ")") != std::string::npos;
                EXPECT_TRUE(listed) << e;
            }
    }
}
