// The loader opens fonts that FreeType reads (on Debian's fonts that scripts/deps.sh installs for
// the tests): a TrueType font drawn at the height and for the code page chosen, a PCF or OTB
// font's strike as pages of its glyphs; neither is written back in its own kind.
#include "file_test_util.h"

#include "../formats/freetype_fixtures.h"

#include "fileio/loader.h"
#include "fileio/writer.h"
#include "formats/console_font.h"
#include "model/document.h"

namespace {

using freetypetest::dejavu;
using freetypetest::misc8x13;
using freetypetest::packages;
using freetypetest::terminusOtb;

class FreeTypeLoadTest : public FileTest {};

TEST_F(FreeTypeLoadTest, TrueTypeIsDrawnAtTheHeightAndForTheCodePageChosen) {
    EXPECT_EQ(freeTypeFontAt(dejavu.c_str()), FreeTypeFont::scalable) << packages;
    setFileName(dejavu);
    drawnFontChoice = {14, 850};
    ASSERT_EQ(loadFontFile(), 0) << message;
    EXPECT_FALSE(loadedWritesBack());
    EXPECT_FALSE(consoleFontHeld());
    ASSERT_EQ(fontSet.fih->numCodepages, 1);
    EXPECT_EQ(fontSet.cpeh[0]->codepage, 850);
    ASSERT_EQ(fontSet.cpih[0]->numFonts, 1);
    EXPECT_EQ(fontSet.sfh[0][0]->height, 14);
    const uint8_t* a = bitmapOf(0, 14) + 'A' * 14;
    EXPECT_NE(Bytes(a, a + 14), Bytes(14, 0));
    // The choice is the load's alone: the next one draws at 16 rows for code page 437.
    freeFontSet(freeEverything, 0, 0);
    ASSERT_EQ(loadFontFile(), 0) << message;
    EXPECT_EQ(fontSet.cpeh[0]->codepage, 437);
    EXPECT_EQ(fontSet.sfh[0][0]->height, 16);
}

TEST_F(FreeTypeLoadTest, APcfsStrikeIsFittedAndOpensAsPagesThatSaveAsAFontFile) {
    EXPECT_EQ(freeTypeFontAt(misc8x13.c_str()), FreeTypeFont::strikes) << packages;
    setFileName(misc8x13);
    ASSERT_EQ(loadFontFile(), 0) << message;
    EXPECT_FALSE(loadedWritesBack());
    ASSERT_TRUE(consoleFontHeld());
    EXPECT_EQ(heldConsoleFont.kind, ConsoleKind::strikes);
    EXPECT_EQ(heldConsoleFont.font.height, 14);
    EXPECT_GT(heldConsoleFont.font.numGlyphs(), 3000u);
    EXPECT_EQ(fontSet.fih->numCodepages, 15); // 3,703 glyphs, 256 to a page
    // Saved as a FONT file, the glyphs beyond its code page are what is lost.
    const SavePlan plan = planSave(path("out.cpi").c_str());
    EXPECT_EQ(plan.kindName, "FONT file");
    ASSERT_FALSE(plan.lost.empty());
    EXPECT_NE(plan.lost[0].find(" glyphs"), std::string::npos) << plan.lost[0];
    EXPECT_FALSE(plan.bytes.empty());
    // Its recovery copy, and a save under another kind's name, are BDF or PSF made anew.
    EXPECT_EQ(heldKindExtension(), ".bdf");
    const SavePlan bdf = planSave(path("out.bdf").c_str());
    const std::string text(bdf.bytes.begin(), bdf.bytes.end());
    EXPECT_EQ(text.substr(0, 14), "STARTFONT 2.1\n");
    EXPECT_TRUE(planSave(path("out.psf").c_str()).lost.empty());
}

TEST_F(FreeTypeLoadTest, AnOpenTypeBitmapFontGivesTheStrikeChosen) {
    setFileName(terminusOtb);
    drawnFontChoice = {14, 0};
    ASSERT_EQ(loadFontFile(), 0) << message << packages;
    EXPECT_EQ(heldConsoleFont.font.height, 14);
    freeFontSet(freeEverything, 0, 0);
    drawnFontChoice = {8, 0};
    EXPECT_EQ(loadFontFile(), 118);
    EXPECT_EQ(std::string(message), "118:Unusable font, no strike of 8x8 (it has 6x12, 8x14, "
                                    "8x16, 10x18, 10x20, 11x22, 12x24, 14x28, 16x32)\n");
    EXPECT_FALSE(fontSet.fih);
}

TEST_F(FreeTypeLoadTest, ADamagedTrueTypeFontIsRefusedWithFreeTypesReason) {
    Bytes cut = freetypetest::fileBytes(dejavu);
    ASSERT_FALSE(cut.empty()) << packages;
    cut.resize(cut.size() / 2);
    prepare("cut.ttf", cut);
    EXPECT_EQ(loadFontFile(), 118);
    EXPECT_EQ(std::string(message), "118:Unusable font, FreeType: opening the font: SFNT font "
                                    "table missing (FT_Err_Table_Missing)\n");
    EXPECT_FALSE(fontSet.fih);
}

} // namespace
