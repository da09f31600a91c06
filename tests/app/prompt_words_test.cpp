// Words typed at a command's prompts: several on one line answer the prompts of that command,
// and whatever is left when it ends never answers the next command's prompt.
#include "scratch_folder.h"
#include "session.h"

#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct LeftoverCase {
    const char* name;
    bool withFontSet;
    bool byMouse;      // the command starts from its menu item instead of its key
    int command;       // its F-key number
    std::string typed; // the line typed at its first prompt; "%s" stands for the target file
    uint16_t codepage; // what code page 0 is numbered afterwards
    int height;        // a height code page 0 has afterwards
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

// Menu items of the bar's bottom row, by F-key number.
int itemX(int command) {
    switch (command) {
    case 1:
        return 16;
    case 5:
        return 256;
    default:
        return 336; // newF
    }
}

const LeftoverCase leftoverCases[] = {
    {"number", true, false, 5, "999 %s\n", 999, 8},
    {"number_from_the_menu", true, true, 5, "999 %s\n", 999, 8},
    {"newF", true, false, 6, "16 %s\n", 437, 16},
    {"new", false, false, 1, "850 16 %s\n", 850, 16},
    {"new_from_the_menu", false, true, 1, "850 16 %s\n", 850, 16},
};

class LeftoverWord : public ::testing::TestWithParam<LeftoverCase> {
  protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
    ScratchFolder dir{"vorla-words"};
};

TEST_P(LeftoverWord, IsNotReadByTheNextPrompt) {
    const LeftoverCase& c = GetParam();
    const fs::path target = dir / "E.CPI";
    if (c.withFontSet) buildFontSet({{437, {8}}});
    openEditor(c.byMouse);
    std::string line = c.typed;
    line.replace(line.find("%s"), 2, target.string());

    if (c.byMouse) {
        headless::queueMouse(itemX(c.command), 475, 1);
        headless::queueMouse(itemX(c.command), 475, 0);
    } else {
        headless::queueKey(fKey(c.command));
    }
    headless::queueText(line);
    headless::queueKey(fKey(2)); // save: its prompt must wait for a word of its own
    EXPECT_EQ(runSession({}), -1);

    EXPECT_FALSE(fs::exists(target)) << "the leftover word was taken as the file name";
    ASSERT_EQ(editorState.fileOpen, 1);
    EXPECT_EQ(fontSet.cpeh[0]->codepage, c.codepage);
    EXPECT_TRUE(hasHeight(0, c.height));
    // The save prompt stands, waiting.
    EXPECT_EQ(headless::pendingKeys(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, LeftoverWord, ::testing::ValuesIn(leftoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PromptWords, OneLineStillAnswersBothPromptsOfNew) {
    resetEverything();
    openEditor(false);
    headless::queueKey(fKey(1));
    headless::queueText("437 16\n");
    headless::queueKey(kDown); // reaches the editor, so no prompt was left waiting
    EXPECT_EQ(runSession({}), -1);
    ASSERT_EQ(editorState.fileOpen, 1);
    EXPECT_EQ(fontSet.cpeh[0]->codepage, 437);
    EXPECT_EQ(editorState.curHeight, 16);
    EXPECT_EQ(editorState.pixRow, 3) << "Down moved the pixel cursor";
    resetEverything();
}

} // namespace
