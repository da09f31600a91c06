// The pixel cursor's row through dialogs and commands: where it is in range it stays, so the
// next key edits the pixel the user left it on; a new font set or another height starts it in
// the first eight rows.
#include "case_names.h"
#include "scratch_folder.h"
#include "session.h"

#include "fileio/writer.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "screen/views.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

EditorState& st = editorState;

struct RowCase {
    const char* name;
    std::vector<Input> keys;
    std::string typed; // after the keys; {file} names the open font set's file
    std::vector<Input> after;
    uint16_t wantHeight, wantRow;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

const Input esc = key(kEsc);

const RowCase cases[] = {
    {"Ctrl+S", {ctrl('S')}, "", {}, 16, 13},
    {"save left with Esc", {key(fKey(2))}, "", {esc}, 16, 13},
    {"save under another name", {key(fKey(2))}, "{file}.2\n", {}, 16, 13},
    {"load left with Esc", {key(fKey(3))}, "", {esc}, 16, 13},
    {"key help", {key(keyCode(scanF12))}, "", {key(kSpace)}, 16, 13},
    {"number left with Esc", {key(fKey(5))}, "", {esc}, 16, 13},
    {"number given", {key(fKey(5))}, "900\n", {}, 16, 13},
    {"number refused", {key(fKey(5))}, "850\n", {key(kEnter)}, 16, 13},
    {"use left with Esc", {key(fKey(4))}, "", {esc}, 16, 13},
    {"newF left with Esc", {key(kPgDn), key(fKey(6))}, "", {esc}, 16, 13},
    {"newF given", {key(kPgDn), key(fKey(6))}, "14\n", {}, 16, 13},
    {"newCP left with Esc", {key(fKey(7))}, "", {esc}, 16, 13},
    {"newCP given", {key(fKey(7))}, "900 all\n", {}, 16, 13},
    {"delCP", {key(fKey(9))}, "", {}, 16, 13},
    {"next code page of the same height", {key(kPgDn)}, "", {}, 16, 13},
    {"undo and redo", {key(kSpace), ctrl('Z'), ctrl('Y')}, "", {}, 16, 13},
    // A new font set, or a height the row may not have: the first eight rows.
    {"load", {key(fKey(3))}, "{file}\n", {}, 8, 5},
    {"new", {key(fKey(1))}, "437 16\n", {}, 16, 5},
    {"height up to 8", {key(kEnd)}, "", {}, 8, 5},
    {"height down to 14", {key(kHome)}, "", {}, 14, 13},
    {"a code page without the height", {key(kPgDn), key(kPgDn)}, "", {}, 14, 5},
    {"delF", {key(fKey(8))}, "", {}, 8, 5},
};

class CursorRow : public ::testing::TestWithParam<RowCase> {
  protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
    ScratchFolder dir{"vorla-row"};
};

TEST_P(CursorRow, StaysWhereTheUserLeftIt) {
    const RowCase& c = GetParam();
    buildFontSet({{437, {16, 14, 8}}, {850, {16, 8}}, {852, {14}}}, randomGlyphs);
    const std::string path = (dir / "EGA.CPI").string();
    std::snprintf(fileName, nameSize, "%s", path.c_str());
    ASSERT_EQ(saveFontFile(), 0);
    fileNamed = true;
    openEditor(false);
    // To height 16 and up from row 2 to row 13, as a user gets there.
    runSession({key(kEnd), key(kEnd), key(kUp), key(kUp), key(kUp), key(kUp), key(kUp)});
    ASSERT_EQ(st.curHeight, 16);
    ASSERT_EQ(st.pixRow, 13);

    for (const Input& k : c.keys)
        headless::queueKey(k.key, k.mods);
    std::string typed = c.typed;
    if (const std::size_t at = typed.find("{file}"); at != std::string::npos)
        typed.replace(at, 6, path);
    headless::queueText(typed);
    for (const Input& k : c.after)
        headless::queueKey(k.key, k.mods);
    EXPECT_EQ(runSession({}), -1);
    EXPECT_EQ(headless::pendingKeys(), 0);
    EXPECT_EQ(st.curHeight, c.wantHeight);
    EXPECT_EQ(st.pixRow, c.wantRow);
    // The cursor is drawn where the next key edits, and nowhere else: its green outline.
    const ViewPlace& v = *placeOf(st.curHeight);
    for (int row = 0; row < st.curHeight; row++)
        EXPECT_EQ(headless::pixel(v.gx + 16 * st.pixCol, v.gy + 16 * row) == colourGreen,
                  row == c.wantRow)
            << "row " << row;
    const std::vector<uint8_t> before = glyphOf(st.curCp, st.curHeight, st.curChar);
    runSession({key(kSpace)});
    const std::vector<uint8_t> edited = glyphOf(st.curCp, st.curHeight, st.curChar);
    for (std::size_t row = 0; row < before.size(); row++)
        EXPECT_EQ(before[row] != edited[row], row == c.wantRow) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Steps, CursorRow, ::testing::ValuesIn(cases), caseName);

} // namespace
