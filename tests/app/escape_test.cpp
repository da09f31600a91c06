// Esc at any prompt of any command, in scripted sessions: the command ends with nothing
// changed, the font set, its history, the files and the screen as they were.
#include "case_names.h"
#include "scratch_folder.h"
#include "session.h"

#include "app/app.h"
#include "edit/history.h"
#include "fileio/writer.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

EditorState& st = editorState;

const Input ctrlZ = ctrl('Z');
const Input ctrlY = ctrl('Y');
const Input ctrlS = ctrl('S');

std::vector<uint8_t> screen() {
    return {headless::pixels(), headless::pixels() + screenWidth * screenHeight};
}

// Every file under the folder with its bytes.
std::map<std::string, std::vector<uint8_t>> filesIn(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::vector<uint8_t>& bytes = files[e.path().string()];
        FILE* f = std::fopen(e.path().c_str(), "rb");
        for (int c; f && (c = std::fgetc(f)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        if (f) std::fclose(f);
    }
    return files;
}

// "{missing}" stands for a file that is not there, "{bad}" for a name in a folder that is not.
std::string withPaths(std::string text, const fs::path& dir) {
    const std::pair<const char*, fs::path> names[] = {{"{missing}", dir / "none.cpi"},
                                                      {"{bad}", dir / "gone" / "x.cpi"}};
    for (const auto& [mark, path] : names)
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, std::strlen(mark), path.string());
    return text;
}

// Where the editor stands.
std::vector<uint16_t> place() {
    return {st.curCp, st.curHeight, st.curChar, st.pixCol, st.pixRow, st.tableMode, st.fileOpen};
}

struct EscCase {
    const char* name;
    Input command;
    // Typed before Esc: the answers up to the prompt that Esc leaves. The font set holds an
    // unsaved edit, so load and new ask first whether it may go.
    const char* typed;
    std::string shown; // the console text of the boxes on the way
};

void PrintTo(const EscCase& c, std::ostream* os) { *os << c.name; }

const std::string dropAsked = "Unsaved changes will be lost.";
const std::string notLoaded = "100:No valid file at this path\n";
const std::string notSaved = "200:Cannot create file at this path\n";

const EscCase escCases[] = {
    {"load", key(fKey(3)), "y", dropAsked},
    {"load typed then left", key(fKey(3)), "yEGA", dropAsked},
    {"load asked again after a refusal", key(fKey(3)), "y{missing}\ny", dropAsked + notLoaded},
    {"save", key(fKey(2)), "", ""},
    {"save asked again after a refusal", key(fKey(2)), "{bad}\ny", notSaved},
    {"Ctrl+S asked for a name after a refusal", ctrlS, "y", notSaved},
    {"use", key(fKey(4)), "", ""},
    {"new code page", key(fKey(1)), "y", dropAsked},
    {"new height", key(fKey(1)), "y437\n", dropAsked},
    {"new asked again after a refusal", key(fKey(1)), "y437 12\ny",
     dropAsked + "310:Wrong height (12)\n"},
    {"newCP code page", key(fKey(7)), "", ""},
    {"newCP height", key(fKey(7)), "900\n", ""},
    {"newF", key(fKey(6)), "", ""},
    {"number", key(fKey(5)), "", ""},
};

class EscAtLoad : public ::testing::Test {
  protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
    ScratchFolder dir{"vorla-esc"};
};

class EscAtAPrompt : public EscAtLoad, public ::testing::WithParamInterface<EscCase> {};

TEST_P(EscAtAPrompt, LeavesEverythingAsItWas) {
    const EscCase& c = GetParam();
    // Code page 437 lacks height 14, so that newF asks its height.
    buildFontSet({{437, {16, 8}}, {850, {8}}}, randomGlyphs);
    const std::string path = (dir / "EGA.CPI").string();
    std::snprintf(fileName, nameSize, "%s", path.c_str());
    ASSERT_EQ(saveFontFile(), 0);
    fileNamed = true;
    // Ctrl+S's refusal: the folder the file came from has gone since.
    if (c.command.mods == modCtrl)
        std::snprintf(fileName, nameSize, "%s", withPaths("{bad}", dir).c_str());
    openEditor(false);
    runSession({key(kSpace), key(kDown)}); // an unsaved edit, a step to undo
    ASSERT_TRUE(fontSetModified());

    const FontSet set = fontSet;
    const std::vector<uint8_t> bytes = fontFileBytes();
    const std::vector<uint16_t> where = place();
    const std::string name = fileName, title = headless::windowTitle();
    const std::size_t steps = undoableSteps();
    const auto files = filesIn(dir);
    lastError = 123;
    redrawScreen();
    const std::vector<uint8_t> picture = screen();

    headless::queueKey(c.command.key, c.command.mods);
    headless::queueText(withPaths(c.typed, dir));
    headless::queueKey(kEsc);
    EXPECT_EQ(runSession({}), -1);
    EXPECT_EQ(headless::pendingKeys(), 0);
    EXPECT_EQ(headless::consoleText(), c.shown);

    EXPECT_EQ(std::memcmp(&set, &fontSet, sizeof set), 0) << "not the font set that was open";
    EXPECT_EQ(fontFileBytes(), bytes);
    EXPECT_EQ(place(), where);
    EXPECT_EQ(undoableSteps(), steps);
    EXPECT_TRUE(fontSetModified());
    EXPECT_EQ(fileName, name);
    EXPECT_TRUE(fileNamed);
    EXPECT_EQ(lastError, 123);
    EXPECT_EQ(filesIn(dir), files);
    EXPECT_EQ(headless::windowTitle(), title);
    EXPECT_TRUE(screen() == picture) << "the screen is not as before the command";
    EXPECT_EQ(diffFromFullRedraw(), "");
}

INSTANTIATE_TEST_SUITE_P(Commands, EscAtAPrompt, ::testing::ValuesIn(escCases), caseName);

// The font set held aside while "load" asks comes back with its history: what was done can
// still be undone and redone.
TEST_F(EscAtLoad, KeepsTheHistory) {
    buildFontSet({{437, {8}}}, randomGlyphs);
    const std::vector<uint8_t> loaded = fontOf(0, 8);
    openEditor(false);
    runSession({key(kSpace)});
    const std::vector<uint8_t> edited = fontOf(0, 8);
    ASSERT_NE(edited, loaded);

    headless::queueKey(fKey(3));
    headless::queueText("y");
    headless::queueKey(kEsc);
    runSession({ctrlZ});
    EXPECT_EQ(fontOf(0, 8), loaded);
    EXPECT_FALSE(fontSetModified());
    runSession({ctrlY});
    EXPECT_EQ(fontOf(0, 8), edited);
    EXPECT_TRUE(fontSetModified());
    EXPECT_EQ(diffFromFullRedraw(), "");
}

// Esc after a refusal brings back the very blocks held aside; a load given up releases them.
TEST_F(EscAtLoad, LeavesNoBlockBehind) {
    buildFontSet({{437, {8}}});
    openEditor(false);
    const long held = liveAllocations();

    headless::queueKey(fKey(3));
    headless::queueText(withPaths("{missing}\ny", dir));
    headless::queueKey(kEsc);
    runSession({});
    EXPECT_EQ(liveAllocations(), held);
    EXPECT_EQ(st.fileOpen, 1);

    headless::queueKey(fKey(3));
    headless::queueText(withPaths("{missing}\nn", dir));
    runSession({});
    EXPECT_EQ(st.fileOpen, 0);
    EXPECT_EQ(liveAllocations(), 0) << "the set held aside was not released";
}

} // namespace
