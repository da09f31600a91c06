// Undo and redo from the keyboard and the mouse, the question before unsaved work goes, and
// the window title's mark, in scripted sessions.
#include "scratch_folder.h"
#include "session.h"

#include "app/app.h"
#include "edit/history.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

EditorState& st = editorState;

const Input ctrlZ = ctrl('Z');
const Input ctrlY = ctrl('Y');
const Input ctrlShiftZ = ctrl('Z', modShift);
const Input yes = key(keyCode(scanY, 'y'));
const Input no = key(keyCode(scanN, 'n'));

std::vector<uint8_t> screen() {
    return {headless::pixels(), headless::pixels() + screenWidth * screenHeight};
}

std::vector<uint8_t> bitmap(int cp, int h) {
    const uint8_t* b = bitmapOf(cp, h);
    return {b, b + 256 * h};
}

// The centre of cell (col, row) of the grid of height h.
Input overGrid(int h, int col, int row, uint16_t buttons) {
    const int x0 = h == 16 ? 336 : 16, y0 = h == 8 ? 32 : h == 14 ? 224 : 112;
    return mouse(x0 + 16 * col + 8, y0 + 16 * row + 8, buttons);
}

// Pixels of colour c in the dialog box's title row.
int inTitleRow(uint8_t c) {
    int n = 0;
    for (int y = 184; y < 192; y++)
        for (int x = 152; x < 488; x++)
            n += headless::pixel(x, y) == c;
    return n;
}

class Undo : public ::testing::Test {
  protected:
    ScratchFolder dir{"vorla-undo"};
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
    // Two code pages, as loaded from dir/t.cpi, on the screen.
    void open(bool withMouse = false) {
        buildFontSet({{437, {16, 14, 8}}, {850, {8, 16}}});
        const std::string path = (dir / "t.cpi").string();
        std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
        ASSERT_EQ(saveFontFile(), 0);
        openEditor(withMouse);
    }
};

TEST_F(Undo, TheKeysBringBackTheStepWhereItWasMade) {
    open();
    st.curHeight = 16;
    const std::vector<uint8_t> original = bitmap(0, 16);
    // A pixel at height 16 of code page 0, then off to another code page and character.
    runSession({key(kSpace), key(kPgDn), key(kTab), key(kRight)});
    const std::vector<uint8_t> edited = bitmap(0, 16);
    ASSERT_NE(edited, original);
    ASSERT_EQ(st.curCp, 1);

    runSession({ctrlZ});
    EXPECT_EQ(bitmap(0, 16), original);
    EXPECT_EQ(st.curCp, 0);
    EXPECT_EQ(st.curHeight, 16);
    EXPECT_EQ(st.curChar, 0x42);
    EXPECT_EQ(diffFromFullRedraw(), "");

    runSession({key(kPgDn), ctrlY});
    EXPECT_EQ(bitmap(0, 16), edited);
    EXPECT_EQ(st.curCp, 0);
    EXPECT_EQ(diffFromFullRedraw(), "");

    // A deleted font comes back with its height current.
    runSession({key(fKey(8))});
    ASSERT_FALSE(hasHeight(0, 16));
    runSession({ctrlZ});
    EXPECT_TRUE(hasHeight(0, 16));
    EXPECT_EQ(st.curHeight, 16);
    EXPECT_EQ(diffFromFullRedraw(), "");
    runSession({ctrlShiftZ});
    EXPECT_FALSE(hasHeight(0, 16));
    EXPECT_EQ(st.curHeight, 8);
    EXPECT_EQ(diffFromFullRedraw(), "");
}

struct UndoKeyCase {
    const char* name;
    Input in;
    int undoable, redoable; // after the key, from one of each
    bool finds = false;     // the key types a character, which becomes current
};

const UndoKeyCase undoKeyCases[] = {
    {"Ctrl+Z undoes", ctrlZ, 0, 2},
    {"Ctrl+Z where the layout puts Z on the Y key", key(keyCode(scanY, ctrlChar('Z')), modCtrl), 0,
     2},
    {"Ctrl+Y redoes", ctrlY, 2, 0},
    {"Ctrl+Shift+Z redoes", ctrlShiftZ, 2, 0},
    {"Ctrl+Alt+Z is another key", key(keyCode(scanZ, 0), modCtrl | modAlt), 1, 1},
    {"Ctrl+Shift+Y is another key", key(keyCode(scanY, ctrlChar('Y')), modCtrl | modShift), 1, 1},
    {"Z alone types a letter", key(keyCode(scanZ, 'z')), 1, 1, true},
};

TEST_F(Undo, UndoAndRedoKeys) {
    for (const UndoKeyCase& c : undoKeyCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        open();
        runSession({key(kSpace), key(kRight), key(kSpace), ctrlZ});
        ASSERT_EQ(undoableSteps(), 1u);
        headless::resetWriteCount();
        runSession({c.in});
        EXPECT_EQ(undoableSteps(), std::size_t(c.undoable));
        EXPECT_EQ(redoableSteps(), std::size_t(c.redoable));
        if (c.finds) {
            EXPECT_EQ(st.curChar, 'z');
        } else if (c.undoable == 1) {
            EXPECT_EQ(headless::writeCount(), 0) << "nothing to draw";
        }
        EXPECT_EQ(diffFromFullRedraw(), "");
    }
    // With nothing to undo or redo the keys draw nothing.
    resetEverything();
    open();
    headless::resetWriteCount();
    runSession({ctrlZ, ctrlY, ctrlShiftZ});
    EXPECT_EQ(headless::writeCount(), 0);
}

TEST_F(Undo, AMouseStrokeIsOneStepWhateverItPasses) {
    open(true);
    // Character 0x42 blank at heights 8 and 14, so that every pixel set shows.
    std::memset(bitmapOf(0, 8) + 0x42 * 8, 0, 8);
    std::memset(bitmapOf(0, 14) + 0x42 * 14, 0, 14);
    const std::vector<uint8_t> before8 = bitmap(0, 8), before14 = bitmap(0, 14);
    // Left button down over the height-8 grid, across a row and a column, on into the
    // height-14 grid, then released: one stroke.
    runSession({overGrid(8, 0, 0, 1), overGrid(8, 1, 0, 1), overGrid(8, 2, 0, 1),
                overGrid(8, 2, 1, 1), overGrid(8, 2, 2, 1), overGrid(14, 4, 3, 1),
                overGrid(14, 5, 3, 1), overGrid(14, 5, 3, 0)});
    const std::vector<uint8_t> after8 = bitmap(0, 8), after14 = bitmap(0, 14);
    ASSERT_NE(after8, before8);
    ASSERT_NE(after14, before14);
    EXPECT_EQ(undoableSteps(), 1u);
    // A second stroke is a second step.
    runSession({overGrid(8, 7, 7, 1), overGrid(8, 6, 7, 1), overGrid(8, 6, 7, 0)});
    EXPECT_EQ(undoableSteps(), 2u);
    runSession({ctrlZ, ctrlZ});
    EXPECT_EQ(bitmap(0, 8), before8);
    EXPECT_EQ(bitmap(0, 14), before14);
    EXPECT_EQ(st.curHeight, 8) << "where the stroke began";
    EXPECT_EQ(diffFromFullRedraw(), "");
    runSession({ctrlY});
    EXPECT_EQ(bitmap(0, 8), after8);
    EXPECT_EQ(bitmap(0, 14), after14);
    EXPECT_EQ(st.curHeight, 14) << "where the stroke ended";
    EXPECT_EQ(diffFromFullRedraw(), "");
}

// ---- the modified state and the title's mark

enum Action { edit, save, failedSave, undo, redo, load, make, newFont, delFont };

struct MarkCase {
    const char* name;
    std::vector<std::pair<Action, bool>> steps; // each with whether the set is then modified
};

const MarkCase markCases[] = {
    {"edit, save, undo back, redo", {{edit, true}, {save, false}, {undo, true}, {redo, false}}},
    {"undo back to the loaded state", {{edit, true}, {undo, false}, {redo, true}}},
    {"two edits saved between",
     {{edit, true},
      {edit, true},
      {save, false},
      {undo, true},
      {undo, true},
      {redo, true},
      {redo, false}}},
    {"a new edit after an undo leaves the saved state behind",
     {{edit, true}, {save, false}, {undo, true}, {edit, true}, {undo, true}, {redo, true}}},
    {"a failed save changes nothing", {{edit, true}, {failedSave, true}, {save, false}}},
    {"load", {{edit, true}, {load, false}}},
    {"new", {{edit, true}, {make, false}, {edit, true}, {undo, false}}},
    {"fonts made and deleted",
     {{newFont, true}, {save, false}, {delFont, true}, {undo, false}, {undo, true}}},
};

TEST_F(Undo, TheModifiedStateAndTheTitleMark) {
    for (const MarkCase& c : markCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        buildFontSet({{437, {8}}});
        const std::string path = (dir / "EGA.CPI").string();
        std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
        ASSERT_EQ(saveFontFile(), 0);
        openEditor(false);
        runSession({});
        // Character 0x42 of code page 437, where the editor starts, at the current height.
        const auto place = [] {
            char text[64];
            std::snprintf(text, sizeof text, " - cp437 8x%02d - 0x42 B - VORLA", st.curHeight);
            return std::string(text);
        };
        EXPECT_EQ(headless::windowTitle(), "EGA.CPI - cp437 8x08 - 0x42 B - VORLA");
        std::string name = "EGA.CPI";
        for (const auto& [action, modified] : c.steps) {
            SCOPED_TRACE(action);
            const bool asks = fontSetModified();
            switch (action) {
            case edit:
                headless::queueKey(kSpace);
                break;
            case save:
                headless::queueKey(fKey(2));
                headless::queueText(path + "\n");
                name = "EGA.CPI";
                break;
            case failedSave:
                headless::queueKey(fKey(2));
                headless::queueText((dir / "missing" / "x.cpi").string() + "\nn");
                break;
            case undo:
                headless::queueKey(ctrlZ.key, ctrlZ.mods);
                break;
            case redo:
                headless::queueKey(ctrlY.key, ctrlY.mods);
                break;
            case load:
                headless::queueKey(fKey(3));
                headless::queueText(std::string(asks ? "y" : "") + path + "\n");
                name = "EGA.CPI";
                break;
            case make:
                headless::queueKey(fKey(1));
                headless::queueText(std::string(asks ? "y" : "") + "437 8\n");
                name = "new CPI";
                break;
            case newFont:
                headless::queueKey(fKey(6));
                headless::queueText("16\n");
                break;
            case delFont:
                st.curHeight = 16;
                headless::queueKey(fKey(8));
                break;
            }
            EXPECT_EQ(runSession({}), -1);
            EXPECT_EQ(headless::pendingKeys(), 0);
            EXPECT_EQ(fontSetModified(), modified);
            EXPECT_EQ(headless::windowTitle(), name + (modified ? "*" : "") + place());
        }
    }
}

TEST_F(Undo, WithoutAFontSetTheTitleIsTheProgramsName) {
    openEditor(false);
    runSession({});
    EXPECT_EQ(headless::windowTitle(), "VORLA");
}

// ---- the question

enum Command { endKey, endItem, closeButton, loadKey, newKey };

struct QuestionCase {
    const char* name;
    Command command;
    bool changed;
    const char* answer; // "" for no answer typed
};

const QuestionCase questionCases[] = {
    {"F10 unchanged ends at once", endKey, false, ""},
    {"F10 changed, n", endKey, true, "n"},
    {"F10 changed, y", endKey, true, "y"},
    {"10.end changed, n", endItem, true, "n"},
    {"10.end changed, y", endItem, true, "y"},
    {"close button unchanged", closeButton, false, ""},
    {"close button changed, n", closeButton, true, "n"},
    {"close button changed, y", closeButton, true, "y"},
    {"load unchanged asks for the name at once", loadKey, false, ""},
    {"load changed, n", loadKey, true, "n"},
    {"load changed, y", loadKey, true, "y"},
    {"new unchanged asks for the number at once", newKey, false, ""},
    {"new changed, n", newKey, true, "n"},
    {"new changed, y", newKey, true, "y"},
    {"other keys are not an answer", endKey, true, "x\rn"},
};

TEST_F(Undo, UnsavedChangesAreNotDroppedWithoutAQuestion) {
    buildFontSet({{437, {16, 14, 8}}, {850, {8, 16}}});
    std::string path = (dir / "t.cpi").string();
    std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
    ASSERT_EQ(saveFontFile(), 0);
    for (const QuestionCase& c : questionCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        // Started as the program starts, so that the close button is connected.
        headless::setMousePresent(true);
        headless::queueMouse(320, 200, 0); // the pointer rests where no region is
        if (c.changed) headless::queueKey(kSpace);
        char* argv[] = {const_cast<char*>("vorla"), path.data(), nullptr};
        ASSERT_THROW(vorlaMain(2, argv), headless::ScriptEnd);
        const std::vector<uint8_t> shown = screen();
        const std::vector<uint8_t> held = bitmap(0, 8);
        const EditorState state = st;
        const std::string answer = c.answer;
        const bool kept = answer.find('n') != std::string::npos;

        if (c.command == endKey) headless::queueKey(kF10);
        if (c.command == loadKey) headless::queueKey(fKey(3));
        if (c.command == newKey) headless::queueKey(fKey(1));
        if (c.command == endItem) {
            headless::queueMouse(600, 475, 1);
            headless::queueMouse(600, 475, 0);
        }
        headless::queueText(answer);
        int status = -1;
        try {
            if (c.command == closeButton) {
                platformCloseRequested();
                runEditor();
            } else {
                runEditor();
            }
        } catch (const headless::ScriptEnd&) {
        } catch (const headless::Exit& e) {
            status = e.status;
        }
        const bool ends = c.command == endKey || c.command == endItem || c.command == closeButton;
        if (kept) {
            EXPECT_EQ(status, -1) << "still running";
            EXPECT_EQ(screen(), shown) << "the screen as it was";
            EXPECT_EQ(bitmap(0, 8), held);
            EXPECT_TRUE(fontSetModified());
            EXPECT_EQ(st.curCp, state.curCp);
            EXPECT_EQ(st.curHeight, state.curHeight);
            EXPECT_EQ(headless::pendingKeys(), 0);
        } else if (ends) {
            EXPECT_EQ(status, 0);
            EXPECT_FALSE(headless::isOpen());
        } else {
            // The command goes on as without changes: its green prompt waits for a word.
            EXPECT_EQ(status, -1);
            EXPECT_GT(inTitleRow(colourGreen), 0);
            EXPECT_EQ(inTitleRow(colourBrown), 0);
            EXPECT_EQ(fontSet.fih, nullptr) << "the font set is gone";
        }
    }
}

// The console cell (row, col) shows ch, lit on black.
bool cellShows(int row, int col, uint8_t ch) {
    const int x0 = (col - 1) * 8, y0 = (row - 1) * 16;
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 8; c++)
            if ((headless::pixel(x0 + c, y0 + r) != 0) != bool(font8x16[ch][r] & (0x80 >> c)))
                return false;
    return true;
}

TEST_F(Undo, TheCloseButtonInAPromptAsksAndThePromptGoesOnWhereItWas) {
    buildFontSet({{437, {16, 14, 8}}});
    std::string path = (dir / "t.cpi").string();
    std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
    ASSERT_EQ(saveFontFile(), 0);
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "answered" : "while typing");
        resetEverything();
        // An unsaved pixel; newCP's number half typed when the close button is pressed; n.
        headless::queueKey(kSpace);
        headless::queueKey(fKey(7));
        headless::queueText("8");
        headless::queueClose();
        headless::queueText(finished ? "n66 8\n" : "n66");
        char* argv[] = {const_cast<char*>("vorla"), path.data(), nullptr};
        ASSERT_THROW(vorlaMain(2, argv), headless::ScriptEnd);
        if (finished) {
            // The word typed before and after the question is one number.
            ASSERT_EQ(fontSet.fih->numCodepages, 2);
            EXPECT_EQ(fontSet.cpeh[1]->codepage, 866);
        } else {
            // The prompt is back as it was, with what is typed in its place.
            EXPECT_GT(inTitleRow(colourGreen), 0);
            EXPECT_EQ(inTitleRow(colourBrown), 0);
            EXPECT_TRUE(cellShows(13, 21, '8'));
            EXPECT_TRUE(cellShows(13, 22, '6'));
            EXPECT_TRUE(cellShows(13, 23, '6'));
            EXPECT_TRUE(cellShows(13, 24, ' '));
        }
    }
}

TEST_F(Undo, TheQuestionIsABrownBoxOfItsOwn) {
    open();
    runSession({key(kSpace)});
    const std::vector<uint8_t> menu(headless::pixels() + 472 * 640, headless::pixels() + 480 * 640);
    runSession({key(kF10)}); // the script ends while it waits for y or n
    EXPECT_GT(inTitleRow(colourBrown), 0);
    EXPECT_EQ(inTitleRow(colourGreen), 0);
    EXPECT_EQ(std::vector<uint8_t>(headless::pixels() + 472 * 640, headless::pixels() + 480 * 640),
              menu)
        << "no command is marked before the answer";
    EXPECT_NE(headless::consoleText().find("Unsaved changes will be lost."), std::string::npos);
}

} // namespace
