// A font that FreeType reads opened in a scripted session, as a user does it: "load" asks for the
// height and the code page, and a save asks for a name, since nothing writes the kind back.
#include "../app/session.h"
#include "../formats/freetype_fixtures.h"
#include "scratch_folder.h"

#include "model/document.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

class FreeTypeSession : public ::testing::Test {
  protected:
    ScratchFolder dir{"vorla-freetype"};
    void SetUp() override {
        resetEverything();
        openEditor(false);
    }
    void TearDown() override { resetEverything(); }
};

TEST_F(FreeTypeSession, LoadAsksForTheHeightAndCodePageAndSaveForAName) {
    headless::queueKey(fKey(3));
    headless::queueText(freetypetest::dejavu + "\n14\n850\n");
    runSession({});
    ASSERT_TRUE(fontSet.fih) << message << freetypetest::packages;
    EXPECT_EQ(fontSet.cpeh[0]->codepage, 850);
    EXPECT_EQ(editorState.curHeight, 14);
    EXPECT_FALSE(fileNamed);

    // F2 asks for a name, and the name's kind is written.
    const std::string out = (dir / "DEJAVU.CPI").string();
    headless::queueKey(fKey(2));
    headless::queueText(out + "\n");
    runSession({});
    std::ifstream in(out, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    EXPECT_EQ(std::memcmp(head,
                          "\xFF"
                          "FONT   ",
                          8),
              0);
    EXPECT_TRUE(fileNamed);
    EXPECT_STREQ(fileName, out.c_str());
}

TEST_F(FreeTypeSession, APcfOpensAsPagesAtTheStrikeFittedToTheHeightAsked) {
    headless::queueKey(fKey(3));
    headless::queueText(freetypetest::misc8x13 + "\n14\n");
    runSession({});
    ASSERT_TRUE(fontSet.fih) << message << freetypetest::packages;
    EXPECT_TRUE(consoleFontHeld());
    EXPECT_EQ(editorState.curHeight, 14);
    EXPECT_EQ(fontSet.fih->numCodepages, 15);
    EXPECT_FALSE(fileNamed);
}

} // namespace
