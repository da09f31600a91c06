// How long each mouse reading of the main loop may wait: at once after anything new (the pass
// after a change may act differently), and until the next event once a pass has come out as
// the one before it, with a button held as well.
#include "case_names.h"
#include "session.h"

#include "model/editor_state.h"
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr MouseWait now = mouseNoWait, sleep = mouseWaitForEvent;

const Input overGrid8 = mouse(60, 80);          // cell (2, 3) of the height-8 grid
const Input overTable8 = mouse(200, 60);        // a character of the height-8 table
const Input nowhere = mouse(320, 200);          // between the views: no region
const Input leftOverGrid8 = mouse(60, 80, 1);   // the same cell, the left button held
const Input middleOverGrid8 = mouse(60, 80, 4); // the same cell, the middle button held
const Input leftOverTable8 = mouse(200, 60, 1); // the same character, the left button held

struct WaitCase {
    const char* name;
    std::vector<Input> inputs;
    std::vector<MouseWait> waits; // of the mouse readings, in order
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

const WaitCase waitCases[] = {
    // The first reading after the reset is new; the pass after it settles.
    {"resting over a grid sleeps after one settling pass",
     {overGrid8, overGrid8, overGrid8, overGrid8},
     {now, now, sleep, sleep}},
    {"resting outside every region", {nowhere, nowhere, nowhere}, {now, now, sleep}},
    {"resting over a table", {overTable8, overTable8, overTable8}, {now, now, sleep}},
    {"moving reads at once", {overGrid8, mouse(76, 80), mouse(92, 80)}, {now, now, now}},
    // A Tab over the grid is undone by the next pass, which must run at once.
    {"a key is followed by a pass at once",
     {overGrid8, overGrid8, overGrid8, key(kTab), overGrid8, overGrid8},
     {now, now, sleep, now, sleep}},
    // The sleeping read is the one that the press ends.
    {"a press ends a sleep, its release reads at once",
     {overGrid8, overGrid8, leftOverGrid8, overGrid8, overGrid8},
     {now, now, sleep, now, now}},
    {"a held left button sleeps after one settling pass",
     {leftOverGrid8, leftOverGrid8, leftOverGrid8, leftOverGrid8},
     {now, now, sleep, sleep}},
    {"a held middle button",
     {middleOverGrid8, middleOverGrid8, middleOverGrid8},
     {now, now, sleep}},
    {"a held button over a table",
     {leftOverTable8, leftOverTable8, leftOverTable8},
     {now, now, sleep}},
    {"a key while a button is held",
     {leftOverGrid8, leftOverGrid8, leftOverGrid8, key(kSpace), leftOverGrid8, leftOverGrid8},
     {now, now, sleep, now, sleep}},
};

class Waits : public ::testing::TestWithParam<WaitCase> {
  protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

TEST_P(Waits, FollowWhatTheNextPassWouldDo) {
    const WaitCase& c = GetParam();
    buildFontSet({{437, {8, 14, 16}}});
    openEditor(true);
    runSession(c.inputs);
    EXPECT_EQ(headless::mouseWaits(), c.waits);
}

INSTANTIATE_TEST_SUITE_P(Cases, Waits, ::testing::ValuesIn(waitCases), caseName);

// What makes the sleeping reading safe: a pass with nothing new changes nothing, over a grid,
// a table or no region, with or without a held button.
TEST(Waits, ASettledPassChangesNothing) {
    for (const Input& at :
         {overGrid8, overTable8, nowhere, leftOverGrid8, middleOverGrid8, leftOverTable8}) {
        resetEverything();
        buildFontSet({{437, {8, 14, 16}}});
        openEditor(true);
        runSession({at, at});
        const EditorState before = editorState;
        const std::vector<uint8_t> picture(headless::pixels(), headless::pixels() + 640 * 480);
        headless::resetWriteCount();
        runSession({at});
        // A held button over the grid edits its pixel (again: set or clear it, or leave it
        // inverted) and repaints its cell: it writes, but the same pixels.
        if (at.buttons == 0) {
            EXPECT_EQ(headless::writeCount(), 0) << at.x << ", " << at.y;
        }
        EXPECT_EQ(std::vector<uint8_t>(headless::pixels(), headless::pixels() + 640 * 480),
                  picture);
        EXPECT_EQ(std::memcmp(&before, &editorState, sizeof before), 0) << at.x << ", " << at.y;
    }
    resetEverything();
}

} // namespace
