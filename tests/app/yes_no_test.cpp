// Every y/n question of the editor answered by Esc: the same as n, in everything that can be
// seen afterwards.
#include "case_names.h"
#include "scratch_folder.h"
#include "session.h"

#include "edit/history.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

EditorState& st = editorState;

struct YesNoCase {
    const char* name;
    Input command;
    // Typed up to the question; {missing} names a file that is not there, {bad} one in a
    // folder that is not, {dir} the folder.
    const char* typed;
    std::string question; // what the box says, on the console
    bool unsaved;         // the font set holds an edit that no file has
};

void PrintTo(const YesNoCase& c, std::ostream* os) { *os << c.name; }

const std::string dropAsked = "Unsaved changes will be lost.";
const std::string notLoaded = "100:No valid file at this path\n";
const std::string notSaved = "200:Cannot create file at this path\n";

const YesNoCase cases[] = {
    {"end with unsaved changes", key(kF10), "", dropAsked, true},
    {"load with unsaved changes", key(fKey(3)), "", dropAsked, true},
    {"new with unsaved changes", key(fKey(1)), "", dropAsked, true},
    {"load refused, again", key(fKey(3)), "{missing}\n", notLoaded, false},
    {"save refused, again", key(fKey(2)), "{bad}\n", notSaved, false},
    {"Ctrl+S refused, again", ctrl('S'), "", notSaved, false},
    {"use refused, again", key(fKey(4)), "{bad}\n", notSaved, false},
    {"new refused, again", key(fKey(1)), "437 12\n", "310:Wrong height (12)\n", false},
    {"a save that loses code pages", key(fKey(2)), "{dir}/one.psf\n", "Lost: 1 other code page",
     false},
};

std::string withPaths(std::string text, const fs::path& dir) {
    const std::pair<const char*, fs::path> names[] = {
        {"{missing}", dir / "none.cpi"}, {"{bad}", dir / "gone" / "x.cpi"}, {"{dir}", dir}};
    for (const auto& [mark, path] : names)
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, std::string(mark).size(), path.string());
    return text;
}

std::map<std::string, std::vector<uint8_t>> filesIn(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::vector<uint8_t>& bytes = files[e.path().string()];
        FILE* f = std::fopen(e.path().c_str(), "rb");
        for (int c; f && (c = std::fgetc(f)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        if (f) std::fclose(f);
    }
    return files;
}

// What a session leaves to be seen.
struct Outcome {
    int status;
    std::string console;
    std::vector<uint8_t> bytes, screen;
    std::vector<uint16_t> place;
    std::string name, title;
    bool modified;
    std::size_t steps;
    std::map<std::string, std::vector<uint8_t>> files;
    int keysLeft;
    bool operator==(const Outcome&) const = default;
};

// The parts in which two outcomes differ, by name.
std::string differences(const Outcome& a, const Outcome& b) {
    std::string d;
    const auto note = [&d](bool same, const char* what) {
        if (!same) d += std::string(d.empty() ? "" : ", ") + what;
    };
    note(a.status == b.status, "status");
    note(a.console == b.console, "console");
    note(a.bytes == b.bytes, "font set");
    note(a.screen == b.screen, "screen");
    note(a.place == b.place, "place");
    note(a.name == b.name, "name");
    note(a.title == b.title, "title");
    note(a.modified == b.modified, "modified");
    note(a.steps == b.steps, "steps");
    note(a.files == b.files, "files");
    note(a.keysLeft == b.keysLeft, "keys left");
    return d;
}

class YesNo : public ::testing::TestWithParam<YesNoCase> {
  protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
    ScratchFolder dir{"vorla-yes-no"};

    Outcome answered(const YesNoCase& c, uint16_t answer) {
        resetEverything();
        // One folder for every answer, its name being on the screen; as it was each time.
        for (const auto& e : fs::directory_iterator(dir.path))
            fs::remove_all(e.path());
        buildFontSet({{437, {16, 8}}, {850, {8}}}, randomGlyphs);
        const std::string path = (dir / "EGA.CPI").string();
        std::snprintf(fileName, nameSize, "%s", path.c_str());
        EXPECT_EQ(saveFontFile(), 0);
        fileNamed = true;
        // Ctrl+S's refusal: the folder the file came from has gone since.
        if (c.command.mods == modCtrl)
            std::snprintf(fileName, nameSize, "%s", withPaths("{bad}", dir).c_str());
        openEditor(false);
        runSession({key(kDown)});
        if (c.unsaved) runSession({key(kSpace)});
        headless::queueKey(c.command.key, c.command.mods);
        headless::queueText(withPaths(c.typed, dir));
        headless::queueKey(answer);
        // Left for the editor after the answer: an n that no question takes moves nothing.
        headless::queueKey(kDown);
        Outcome o;
        o.status = runSession({});
        o.console = headless::consoleText();
        o.bytes = fontFileBytes();
        o.screen.assign(headless::pixels(), headless::pixels() + screenWidth * screenHeight);
        o.place = {st.curCp, st.curHeight, st.curChar, st.pixCol, st.pixRow, st.fileOpen};
        o.name = fileName;
        o.files = filesIn(dir);
        o.title = headless::windowTitle();
        o.modified = fontSetModified();
        o.steps = undoableSteps();
        o.keysLeft = headless::pendingKeys();
        return o;
    }
};

TEST_P(YesNo, EscAnswersNo) {
    const YesNoCase& c = GetParam();
    const uint16_t n = keyCode(scanN, 'n'), y = keyCode(scanY, 'y');
    const Outcome no = answered(c, n);
    ASSERT_NE(no.console.find(c.question), std::string::npos) << no.console;
    const Outcome esc = answered(c, kEsc);
    EXPECT_EQ(differences(esc, no), "") << "Esc did not do what n does";
    EXPECT_EQ(esc.status, -1) << "the editor ended";
    EXPECT_EQ(esc.keysLeft, 0);
    // The question was one: y goes on another way.
    EXPECT_NE(differences(answered(c, y), no), "");
}

INSTANTIATE_TEST_SUITE_P(Questions, YesNo, ::testing::ValuesIn(cases), caseName);

// The screen while the editor waits at "drop?(y/n)" after these keys.
std::vector<uint8_t> waitingAfter(const std::vector<uint16_t>& keys) {
    resetEverything();
    buildFontSet({{437, {16}}}, randomGlyphs);
    openEditor(false);
    runSession({key(kSpace)});
    headless::queueKey(kF10);
    for (const uint16_t k : keys)
        headless::queueKey(k);
    EXPECT_EQ(runSession({}), -1);
    return {headless::pixels(), headless::pixels() + screenWidth * screenHeight};
}

// Keys that answer nothing leave the box as it is, waiting for y, n or Esc.
TEST_F(YesNo, OtherKeysChangeNothing) {
    const std::vector<uint8_t> asked = waitingAfter({});
    for (const uint16_t k : {kEnter, kSpace, keyCode(scanX, 'x'), kF1, kUp, kTab, kF10}) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(waitingAfter({k}) == asked);
        EXPECT_TRUE(fontSetModified());
        EXPECT_EQ(st.fileOpen, 1);
    }
}

} // namespace
