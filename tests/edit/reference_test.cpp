// A second font held as the reference: which of its glyphs each character meets, for a font of
// code pages and for a console font, the marks it puts on the character table, the walk to the
// next character unlike it and its glyph taken in, and the command that holds it and lets it go.
#include "support.h"

#include "app/app.h"
#include "edit/edit.h"
#include "edit/glyph.h"
#include "edit/history.h"
#include "edit/reference_glyphs.h"
#include "fileio/commands.h"
#include "fileio/loader.h"
#include "files/font_file_at.h"
#include "formats/console_font.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/views.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ReferenceTest = CommandTest;

EditorState& st = editorState;

const std::string consoleFontPath = "/usr/share/consolefonts/Lat15-VGA16.psf.gz";

void at(int cp, int height, int ch) {
    st.curCp = static_cast<uint16_t>(cp);
    st.curHeight = static_cast<uint16_t>(height);
    st.curChar = static_cast<uint16_t>(ch);
}

void holdFile(const std::string& path) {
    FontFileRead read = readFontFileAt(path.c_str(), LinuxFonts::asPages);
    ASSERT_EQ(read.result.code, 0) << path;
    holdReference({path, std::move(read.set), std::move(read.consoleFont)});
}

// The document's own set taken away as the reference, the document left empty.
void holdDocumentAsReference() {
    holdReference({"built", std::move(openDocument.set), {}});
    openDocument = OpenDocument{};
}

bool loadPath(const std::string& path) {
    std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
    return openFontSet(loadFontFile) == 0;
}

int cpIndexOf(uint16_t number) {
    for (int cp = 0; cp < fontSet.fih->numCodepages; cp++)
        if (fontSet.cpeh[cp]->codepage == number) return cp;
    return -1;
}

std::vector<int> differing(int cp, int height) {
    std::vector<int> out;
    for (int ch = 0; ch < 256; ch++)
        if (differsFromReference(cp, height, ch)) out.push_back(ch);
    return out;
}

std::vector<uint8_t> rowsAt(const uint8_t* rows, int height) {
    return rows ? std::vector<uint8_t>(rows, rows + height) : std::vector<uint8_t>{};
}

// The cell of character ch in the table of that height holds a pixel of colour c.
bool cellHas(int height, int ch, uint8_t c) {
    const ViewPlace& v = *placeOf(height);
    const int x = v.tx + 8 * (ch % 16), y = v.ty + height * (ch / 16);
    return countColour(x, y, x + 7, y + height - 1, c) > 0;
}

// The table of that height as drawn so far is what drawing it whole draws.
bool tableAsWhole(int height) {
    const std::vector<uint8_t> shown = snapshot();
    drawTable(height, redrawWhole);
    return snapshot() == shown;
}

std::vector<int> blueCells(int height) {
    std::vector<int> out;
    for (int ch = 0; ch < 256; ch++)
        if (cellHas(height, ch, colourBlue)) out.push_back(ch);
    return out;
}

TEST_F(ReferenceTest, TheSameFileDiffersNowhereUntilAPixelIsEdited) {
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    holdFile(fixture("EGA.CPI"));
    for (int cp = 0; cp < fontSet.fih->numCodepages; cp++)
        for (int h : {8, 14, 16})
            EXPECT_TRUE(differing(cp, h).empty()) << "code page " << cp << " height " << h;
    at(2, 14, 0x41);
    ReferenceWalk why{};
    EXPECT_EQ(nextCharacterUnlikeReference(why), -1);
    EXPECT_EQ(why, ReferenceWalk::noneDiffers);

    editPixel(pixelInvert);
    EXPECT_EQ(differing(2, 14), std::vector<int>{0x41});
    EXPECT_TRUE(differing(2, 16).empty());
    EXPECT_TRUE(differing(1, 14).empty());
    // The walk ends on the one character that differs, from wherever it starts.
    st.curChar = 0x90;
    EXPECT_EQ(nextCharacterUnlikeReference(why), 0x41);
    st.curChar = 0x41;
    EXPECT_EQ(nextCharacterUnlikeReference(why), 0x41);
}

TEST_F(ReferenceTest, AnotherCodePageIsMetByCharacterThroughItsTable) {
    buildFontSet(numberedPages({{16, 8}}, 850), randomGlyphs);
    holdDocumentAsReference();
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    const int cp437 = cpIndexOf(437);
    ASSERT_GE(cp437, 0);
    const uint8_t* ref16 = referenceFont.set->sfb16[0];
    // ¢ is 0x9B in 437 and 0xBD in 850; A is 0x41 in both; α is in 437 alone.
    EXPECT_EQ(rowsAt(referenceGlyph(cp437, 16, 0x9B), 16), rowsAt(ref16 + 0xBD * 16, 16));
    EXPECT_EQ(rowsAt(referenceGlyph(cp437, 16, 0x41), 16), rowsAt(ref16 + 0x41 * 16, 16));
    EXPECT_EQ(referenceGlyph(cp437, 16, 0xE0), nullptr);
    EXPECT_FALSE(differsFromReference(cp437, 16, 0xE0)) << "a character it lacks is no mark";
    EXPECT_EQ(referenceGlyph(cp437, 14, 0x41), nullptr) << "the reference has no 14 rows";
    // The code page of the same number, where there is one, by byte.
    const int cp850 = cpIndexOf(850);
    ASSERT_GE(cp850, 0);
    EXPECT_EQ(rowsAt(referenceGlyph(cp850, 16, 0x9B), 16), rowsAt(ref16 + 0x9B * 16, 16));
}

TEST_F(ReferenceTest, AConsoleFontIsMetByItsCharactersAtItsOneHeight) {
    ASSERT_TRUE(std::ifstream(consoleFontPath).good()) << "console-setup's fonts are needed";
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    holdFile(consoleFontPath);
    const ConsoleFont& psf = referenceFont.consoleFont;
    ASSERT_EQ(psf.font.height, 16);
    const auto glyphOf = [&](char32_t u) {
        const long g = glyphOfCharacter(psf, u);
        return g < 0 ? std::vector<uint8_t>{}
                     : rowsAt(psf.font.glyphs.data() + std::size_t(g) * 16, 16);
    };
    const int cp437 = cpIndexOf(437), cp850 = cpIndexOf(850);
    EXPECT_EQ(rowsAt(referenceGlyph(cp437, 16, 0x41), 16), glyphOf(U'A'));
    EXPECT_EQ(rowsAt(referenceGlyph(cp437, 16, 0x82), 16), glyphOf(U'é'));
    EXPECT_EQ(rowsAt(referenceGlyph(cp850, 16, 0xBD), 16), glyphOf(U'¢'));
    EXPECT_EQ(referenceGlyph(cp437, 8, 0x41), nullptr);

    at(cp437, 8, 0);
    ReferenceWalk why{};
    EXPECT_EQ(nextCharacterUnlikeReference(why), -1);
    EXPECT_EQ(why, ReferenceWalk::noHeight);
    // At 16 rows the walk meets each differing character once, in byte order, and wraps.
    at(cp437, 16, 0);
    const std::vector<int> marked = differing(cp437, 16);
    ASSERT_FALSE(marked.empty());
    std::vector<int> walked;
    for (std::size_t k = 0; k <= marked.size(); k++) {
        const int next = nextCharacterUnlikeReference(why);
        ASSERT_GE(next, 0);
        walked.push_back(next);
        st.curChar = uint16_t(next);
    }
    std::vector<int> want = marked;
    if (marked.front() == 0) want.erase(want.begin()), want.push_back(0);
    want.push_back(want.front());
    EXPECT_EQ(walked, want);
}

TEST_F(ReferenceTest, AConsoleFontDocumentMeetsAFontOfCodePagesByCharacter) {
    ASSERT_TRUE(std::ifstream(consoleFontPath).good()) << "console-setup's fonts are needed";
    ASSERT_TRUE(loadPath(consoleFontPath));
    ASSERT_TRUE(consoleFontHeld());
    holdFile(consoleFontPath);
    for (int page = 0; page < fontSet.fih->numCodepages; page++)
        EXPECT_TRUE(differing(page, 16).empty()) << "page " << page;

    letReferenceGo();
    holdFile(fixture("EGA.CPI"));
    const long a = glyphOfCharacter(heldConsoleFont, U'A');
    ASSERT_GE(a, 0);
    FontFileRead ega = readFontFileAt(fixture("EGA.CPI").c_str());
    ASSERT_EQ(ega.result.code, 0);
    const uint8_t* egaA = ega.set->sfb16[0] + 0x41 * 16; // code page 437 comes first
    EXPECT_EQ(rowsAt(referenceGlyph(int(a / 256), 16, int(a % 256)), 16), rowsAt(egaA, 16));
}

TEST_F(ReferenceTest, AGlyphTakenIsScaledAsAPasteAndIsOneUndoStep) {
    ASSERT_TRUE(std::ifstream(consoleFontPath).good()) << "console-setup's fonts are needed";
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    holdFile(consoleFontPath);
    const int cp437 = cpIndexOf(437);
    at(cp437, 8, 0x82);
    const std::vector<uint8_t> before = glyphOf(cp437, 8, 0x82);
    const uint8_t* theirs = referenceGlyph(cp437, 16, 0x82);
    ASSERT_NE(theirs, nullptr);
    uint8_t want[8];
    mapRows(theirs, 16, want, 8);
    ASSERT_NE(before, std::vector<uint8_t>(want, want + 8)) << "the fixture must differ here";

    const ReferenceTake take = takeReferenceGlyph();
    EXPECT_TRUE(take.found);
    EXPECT_EQ(take.fromRows, 16);
    EXPECT_TRUE(take.changed);
    EXPECT_EQ(glyphOf(cp437, 8, 0x82), std::vector<uint8_t>(want, want + 8));
    EXPECT_TRUE(fontSetModified());
    const ReferenceTake again = takeReferenceGlyph();
    EXPECT_FALSE(again.changed);

    ASSERT_TRUE(undoStep());
    EXPECT_EQ(glyphOf(cp437, 8, 0x82), before);
    EXPECT_FALSE(fontSetModified()) << "the second take, which changed nothing, was no step";

    // Where the reference holds nothing for the character, nothing changes.
    int lacking = -1;
    for (int ch = 1; ch < 256 && lacking < 0; ch++)
        if (!referenceGlyph(cp437, 16, ch)) lacking = ch;
    ASSERT_GE(lacking, 0) << "Lat15 lacks some character of 437";
    at(cp437, 16, lacking);
    const std::vector<uint8_t> kept = glyphOf(cp437, 16, lacking);
    EXPECT_FALSE(takeReferenceGlyph().found);
    EXPECT_EQ(glyphOf(cp437, 16, lacking), kept);
    EXPECT_FALSE(undoStep());
}

TEST_F(ReferenceTest, TheTableMarksWhatDiffersAndIsAsBeforeWithoutAReference) {
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    at(0, 16, 0x41);
    redrawScreen();
    const std::vector<uint8_t> plain = snapshot();
    holdFile(fixture("EGA.CPI"));
    redrawScreen();
    EXPECT_EQ(snapshot(), plain) << "a reference like the document marks nothing";

    // The current glyph and one other edited: both marked, the current one too.
    editPixel(pixelInvert);
    drawTable(16, redrawPixel);
    selectCharacter(0x90);
    editPixel(pixelInvert);
    drawTable(16, redrawPixel);
    EXPECT_EQ(blueCells(16), (std::vector<int>{0x41, 0x90}));
    EXPECT_TRUE(tableAsWhole(16)) << "the marks drawn piecemeal are the whole table's";
    EXPECT_TRUE(blueCells(8).empty()) << "other heights carry no marks";
    EXPECT_TRUE(blueCells(14).empty());

    // Edited back, the glyph loses its mark at once.
    editPixel(pixelInvert);
    drawTable(16, redrawPixel);
    EXPECT_EQ(blueCells(16), std::vector<int>{0x41});

    // The marks go with the height: none at 8, where nothing differs, and back at 16.
    cycleHeightUp();
    ASSERT_EQ(st.curHeight, 8);
    EXPECT_TRUE(blueCells(16).empty());
    EXPECT_TRUE(tableAsWhole(16));
    EXPECT_TRUE(tableAsWhole(8));
    cycleHeightDown();
    EXPECT_EQ(blueCells(16), std::vector<int>{0x41});

    letReferenceGo();
    redrawScreen();
    EXPECT_TRUE(blueCells(16).empty());
}

struct KeyPress {
    uint8_t scan;
    uint8_t ch;
    uint8_t mods;
};

// The key, then what its prompts and boxes are answered.
void press(KeyPress k, const std::string& answers = "") {
    headless::queueKey(keyCode(k.scan, k.ch), k.mods);
    headless::queueText(answers);
    handleKey();
}

const KeyPress ctrlR{scanR, ctrlChar('R'), modCtrl};
const KeyPress ctrlShiftR{scanR, ctrlChar('R'), modCtrl | modShift};
const KeyPress ctrlShiftD{scanD, ctrlChar('D'), modCtrl | modShift};

TEST_F(ReferenceTest, TheKeysHoldItLetItGoAndSayWhyTheyDidNothing) {
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    redrawScreen();
    at(0, 16, 0x41);
    const std::string plainTitle = windowTitle();
    press(ctrlShiftD);
    EXPECT_NE(windowTitle().find("no reference font: Ctrl+R holds one"), std::string::npos);

    // Esc at the prompt holds nothing.
    press(ctrlR, "\x1b");
    EXPECT_FALSE(referenceHeld());

    // A file of no font kind is refused in a box; n gives up.
    const std::string junk = (tempDir() / "junk.cpi").string();
    std::ofstream(junk) << "no font at all\n";
    press(ctrlR, junk + "\nn");
    EXPECT_FALSE(referenceHeld());
    EXPECT_NE(lastError, 0);

    const std::string copy = (tempDir() / "copy.cpi").string();
    std::filesystem::copy_file(fixture("EGA.CPI"), copy);
    press(ctrlR, copy + "\n");
    ASSERT_TRUE(referenceHeld());
    EXPECT_EQ(lastError, 0);
    EXPECT_NE(windowTitle().find(" - reference copy.cpi - VORLA"), std::string::npos)
        << windowTitle();
    press(ctrlShiftD);
    EXPECT_NE(windowTitle().find("no character differs from the reference at 8x16"),
              std::string::npos)
        << windowTitle();

    editPixel(pixelInvert);
    EXPECT_NE(windowTitle().find(" - reference ≠copy.cpi - VORLA"), std::string::npos)
        << windowTitle();
    press(ctrlShiftR);
    EXPECT_NE(windowTitle().find(" - reference copy.cpi - VORLA"), std::string::npos)
        << windowTitle();
    press(ctrlShiftR);
    EXPECT_NE(windowTitle().find("already as the reference draws it"), std::string::npos);

    // Ctrl+R again lets it go; the file was only read.
    press(ctrlR);
    EXPECT_FALSE(referenceHeld());
    EXPECT_EQ(readBytes(copy), readBytes(fixture("EGA.CPI")));
    cmdUndo();
    cmdUndo();
    EXPECT_EQ(windowTitle(), plainTitle);
}

} // namespace
