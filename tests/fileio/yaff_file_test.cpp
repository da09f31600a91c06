// The editor and yaff files: "load" opens one as its code pages, "save" under a .yaff name writes
// the whole set, and what a save would leave out of a hand-written file is named first.
#include "file_test_util.h"

#include "fileio/writer.h"
#include "formats/font_file.h"
#include "formats/held_fonts.h"
#include "test_support.h"

namespace {

Bytes yaffFixture(const std::string& name) { return readFile(fixture("yaff/" + name)); }
Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string deviceOf(int cp) { return std::string(fontSet.cpeh[cp]->deviceName, 8); }
Bytes glyphAt(int cp, int height, int ch) {
    const uint8_t* g = bitmapOf(cp, height) + ch * height;
    return Bytes(g, g + height);
}
std::string blankGlyph() {
    std::string rows;
    for (int r = 0; r < 8; r++)
        rows += "    ........\n";
    return rows;
}

class YaffFileTest : public FileTest {};

TEST_F(YaffFileTest, OpensAsItsCodePagesWithTheirDevices) {
    prepare("set.yaff", yaffFixture("set.yaff"));
    ASSERT_EQ(loadFontFile(), 0) << message;
    EXPECT_TRUE(loadedWritesBack());
    EXPECT_FALSE(consoleFontHeld());
    ASSERT_EQ(fontSet.fih->numCodepages, 2);
    EXPECT_EQ(fontSet.cpeh[0]->codepage, 437);
    EXPECT_EQ(deviceOf(0), "EGA     ");
    EXPECT_EQ(fontSet.cpeh[1]->codepage, 850);
    EXPECT_EQ(deviceOf(1), "LCD     ");
    ASSERT_EQ(fontSet.cpih[0]->numFonts, 1);
    ASSERT_EQ(fontSet.cpih[1]->numFonts, 1);
    EXPECT_EQ(glyphAt(0, 8, 0x2D), (Bytes{0, 0, 0, 0x7E, 0, 0, 0, 0}));
    EXPECT_EQ(glyphAt(1, 14, 0x2D), (Bytes{0, 0, 0, 0, 0, 0, 0, 0x7E, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(glyphAt(1, 14, 0x2E), Bytes(14, 0)); // a byte the file gives no glyph: blank
    EXPECT_EQ(heldLeftOut, std::vector<std::string>{"comments"});
}

// A font that names no code page goes on the one its characters cover, else 437; a glyph of
// none of its characters is told as left out.
TEST_F(YaffFileTest, AFontOfCharactersGoesOnItsCodePage) {
    prepare("chars.yaff", yaffFixture("characters.yaff"));
    ASSERT_EQ(loadFontFile(), 0) << message;
    ASSERT_EQ(fontSet.fih->numCodepages, 1);
    EXPECT_EQ(fontSet.cpeh[0]->codepage, 437);
    EXPECT_EQ(deviceOf(0), "EGA     ");
    EXPECT_EQ(glyphAt(0, 8, 0xE1), (Bytes{0x3C, 0x66, 0x66, 0x7C, 0x66, 0x66, 0x6C, 0x60})); // ß
    EXPECT_EQ(glyphAt(0, 8, 0x85), (Bytes{0x60, 0x30, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0x76})); // à
    EXPECT_EQ(heldLeftOut, (std::vector<std::string>{"comments", "glyph tags",
                                                     "2 labels of several characters or bytes",
                                                     "1 glyph not in its code page"}));
}

TEST_F(YaffFileTest, TwoFontsOfOneCodePageAndHeightAreRefused) {
    const std::string font = "encoding: cp437\n0x41:\n" + blankGlyph();
    prepare("twice.yaff", textBytes(font + "---\n" + font));
    EXPECT_EQ(loadFontFile(), 118);
    EXPECT_STREQ(message, "118:Unusable font, two fonts of one height\n");
    EXPECT_EQ(fontSet.fih, nullptr);
}

// EGA.CPI saved as yaff and opened again is the same set, written back as the same FONT file;
// saved again as yaff, the same text: nothing is asked and nothing changes.
TEST_F(YaffFileTest, AFontFileSavedAsYaffComesBackTheSame) {
    setFileName(fixture("EGA.CPI"));
    ASSERT_EQ(loadFontFile(), 0) << message;
    // Its records; a yaff file has no place for the FONT file's own notice after them.
    const Bytes original = fontFileBytes(fontSet, Trailer::with);
    const std::string yaff = path("EGA.yaff");
    const SavePlan plan = planSave(yaff.c_str());
    EXPECT_EQ(plan.kindName, "yaff");
    EXPECT_EQ(plan.lost, std::vector<std::string>{});
    ASSERT_EQ(writePlanned(yaff.c_str(), plan), 0) << message;
    freeFontSet(freeEverything, 0, 0);

    setFileName(yaff);
    ASSERT_EQ(loadFontFile(), 0) << message;
    EXPECT_EQ(heldLeftOut, std::vector<std::string>{});
    EXPECT_EQ(fontFileBytes(), original);
    EXPECT_EQ(planSave(yaff.c_str()).bytes, readFile(yaff));
}

TEST_F(YaffFileTest, ASaveNamesWhatAHandWrittenFileLoses) {
    prepare("props.yaff", yaffFixture("properties.yaff"));
    ASSERT_EQ(loadFontFile(), 0) << message;
    EXPECT_EQ(deviceOf(0), " LCD    ");
    for (const char* name : {"again.yaff", "again.cpi"}) {
        const SavePlan plan = planSave(path(name).c_str());
        EXPECT_EQ(plan.lost, (std::vector<std::string>{
                                 "properties name, family, notice, pixel-size", "comments"}))
            << name;
    }
}

// A console font saved as yaff is the code page a FONT file of it holds, as a save as a FONT
// file is: what that leaves out is named alike.
TEST_F(YaffFileTest, AConsoleFontSavesAsItsCodePage) {
    const std::string psf = "/usr/share/consolefonts/Lat15-Terminus16.psf.gz";
    ASSERT_TRUE(fs::exists(psf)) << "run scripts/deps.sh test (it installs console-setup-linux)";
    setFileName(psf);
    ASSERT_EQ(loadFontFile(), 0) << message;
    ASSERT_TRUE(consoleFontHeld());
    const SavePlan asYaff = planSave(path("t.yaff").c_str());
    const SavePlan asCpi = planSave(path("t.cpi").c_str());
    EXPECT_EQ(asYaff.kindName, "yaff");
    EXPECT_EQ(asYaff.lost, asCpi.lost);
    EXPECT_EQ(asYaff.blank, asCpi.blank);
    ASSERT_EQ(writePlanned(path("t.yaff").c_str(), asYaff), 0) << message;
    const FontFileRead back = readFontFileBytes(readFile(path("t.yaff")), nullptr);
    ASSERT_EQ(back.result.code, 0) << back.result.text;
    EXPECT_EQ(fontFileBytes(*back.set, Trailer::with), asCpi.bytes);
}

} // namespace
