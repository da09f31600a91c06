// Every screen operation of the table against the plain reference drawing: the picture after
// it equals the reference of the state it leaves, and every pixel it changed lies in a tile
// the surface marked for the next frame.
#include "screen_support.h"

#include <cctype>

#include "operations.h"
#include "platform/surface.h"
#include "reference_picture.h"

using namespace screentest;

namespace {

struct Rect {
    int x1, y1, x2, y2;
};

// The label cells of a height's views, which a code page without that height neither draws
// nor erases; without the row and column they share with the frames, which are drawn.
std::vector<Rect> labelCells(int h) {
    const int gx = h == 16 ? 336 : 16, gy = h == 8 ? 32 : h == 14 ? 224 : 112;
    const int tx = gx + 160, ty = gy;
    std::vector<Rect> cells;
    for (int i = 0; i < 8; i++)
        cells.push_back({gx + 4 + 16 * i, gy - 8, gx + 11 + 16 * i, gy - 2});
    for (int i = 0; i < h; i++)
        cells.push_back({gx - 8, gy + 4 + 16 * i, gx - 2, gy + 11 + 16 * i});
    for (int i = 0; i < 16; i++) {
        cells.push_back({tx + 8 * i, ty - 8, tx + 8 * i + 7, ty - 2});
        const int y = ty + h * i + (h - 8) / 2;
        cells.push_back({tx - 8, y, tx - 2, y + 7});
    }
    return cells;
}

std::string where(int i) {
    return "(" + std::to_string(i % screenWidth) + ", " + std::to_string(i / screenWidth) + ")";
}

// The screen equals the reference, but for the labels of heights the current code page
// lacks: those are either all as they were before, or all cleared with the screen.
::testing::AssertionResult matchesReference(const std::vector<uint8_t>& before) {
    const auto now = snapshot();
    auto want = reference::picture();
    if (editorState.fileOpen)
        for (int h : {8, 14, 16}) {
            if (hasHeight(editorState.curCp, h)) continue;
            bool kept = true, cleared = true;
            for (const Rect& r : labelCells(h))
                for (int y = r.y1; y <= r.y2; y++)
                    for (int x = r.x1; x <= r.x2; x++) {
                        const int i = y * screenWidth + x;
                        kept &= now[i] == before[i];
                        cleared &= now[i] == 0;
                    }
            if (!kept && !cleared)
                return ::testing::AssertionFailure()
                       << "the labels of the missing height " << h << " were partly redrawn";
            for (const Rect& r : labelCells(h))
                for (int y = r.y1; y <= r.y2; y++)
                    for (int x = r.x1; x <= r.x2; x++)
                        want[y * screenWidth + x] = now[y * screenWidth + x];
        }
    long wrong = 0;
    int first = -1;
    for (int i = 0; i < screenWidth * screenHeight; i++)
        if (now[i] != want[i] && wrong++ == 0) first = i;
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wrong << " pixels differ from the reference, the first at " << where(first) << ": "
           << int(now[first]) << ", the reference " << int(want[first]);
}

::testing::AssertionResult changesAreMarked(const std::vector<uint8_t>& before) {
    const auto now = snapshot();
    for (int i = 0; i < screenWidth * screenHeight; i++)
        if (now[i] != before[i] && !surface::changedAt(i % screenWidth, i / screenWidth))
            return ::testing::AssertionFailure()
                   << "pixel " << where(i) << " changed, but its tile is not marked";
    return ::testing::AssertionSuccess();
}

} // namespace

namespace screenops {
void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }
} // namespace screenops

namespace {

struct Operations : ScreenTest, ::testing::WithParamInterface<screenops::Operation> {
    void TearDown() override {
        screenops::finish();
        screenops::removeFiles();
        ScreenTest::TearDown();
    }
};

TEST_P(Operations, EqualTheReferenceAndMarkWhatTheyChange) {
    const screenops::Operation& op = GetParam();
    screenops::start(op);
    ASSERT_TRUE(matchesReference(snapshot())) << "after the full redraw it starts from";
    const auto before = snapshot();
    surface::forgetChanges();
    headless::queueText(screenops::typedText(op));
    op.apply();
    EXPECT_EQ(headless::pendingKeys(), 0) << "the dialogs left typed input unread";
    EXPECT_TRUE(matchesReference(before));
    EXPECT_TRUE(changesAreMarked(before));
}

std::string testName(const std::string& name) {
    std::string out;
    bool upper = true;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, Operations, ::testing::ValuesIn(screenops::operations()),
                         [](const auto& info) { return testName(info.param.name); });

} // namespace
