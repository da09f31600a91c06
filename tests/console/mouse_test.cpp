// The console's pointing devices: which input devices are taken for a mouse, and their events
// to the motion, place and buttons the editor reads.
#include <gtest/gtest.h>

#include <linux/input.h>

#include <vector>

#include "platform/backends/vt/mouse.h"

namespace {

struct KindCase {
    const char* name;
    PointerCapabilities caps;
    PointerKind kind;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

PointerCapabilities mouse() {
    PointerCapabilities c{};
    c.rel = c.relX = c.relY = c.left = true;
    return c;
}
PointerCapabilities tablet() {
    PointerCapabilities c{};
    c.abs = c.absX = c.absY = c.touch = true;
    c.maxX = c.maxY = 32767;
    return c;
}
PointerCapabilities with(PointerCapabilities c, bool PointerCapabilities::*field, bool on) {
    c.*field = on;
    return c;
}

const KindCase kindCases[] = {
    {"mouse", mouse(), pointerRelative},
    {"wheel_without_buttons", with(mouse(), &PointerCapabilities::left, false), pointerNone},
    {"tablet", tablet(), pointerAbsolute},
    {"touchpad", with(tablet(), &PointerCapabilities::finger, true), pointerTouchpad},
    {"touch_screen",
     with(with(tablet(), &PointerCapabilities::finger, true), &PointerCapabilities::direct, true),
     pointerAbsolute},
    {"joystick", with(tablet(), &PointerCapabilities::joystick, true), pointerNone},
    {"keyboard", PointerCapabilities{}, pointerNone},
    {"axes_without_range",
     [] {
         PointerCapabilities c = tablet();
         c.maxX = 0;
         return c;
     }(),
     pointerNone},
};

class Kind : public ::testing::TestWithParam<KindCase> {};
TEST_P(Kind, IsToldByWhatTheDeviceReports) {
    EXPECT_EQ(pointerKind(GetParam().caps), GetParam().kind);
}
INSTANTIATE_TEST_SUITE_P(Devices, Kind, ::testing::ValuesIn(kindCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Event {
    uint16_t type, code;
    int32_t value;
};
constexpr Event sync{EV_SYN, SYN_REPORT, 0};

// The reports the events make, as the backend reads them: one report per read.
MouseReport feed(EvdevReader& r, const std::vector<Event>& events, int* reports = nullptr) {
    MouseReport m{};
    int n = 0;
    for (const Event& e : events)
        n += evdevEvent(r, e.type, e.code, e.value, m);
    if (reports) *reports = n;
    return m;
}

TEST(EvdevMouse, MotionAddsUpAndAClickBetweenReadsIsKept) {
    EvdevReader r = evdevReader(mouse());
    int reports;
    MouseReport m = feed(r,
                         {{EV_REL, REL_X, 5},
                          {EV_REL, REL_Y, -3},
                          sync,
                          {EV_REL, REL_X, 2},
                          sync,
                          {EV_KEY, BTN_LEFT, 1},
                          sync,
                          {EV_KEY, BTN_LEFT, 0},
                          sync},
                         &reports);
    EXPECT_EQ(reports, 4);
    EXPECT_EQ(m.dx, 7);
    EXPECT_EQ(m.dy, -3);
    EXPECT_FALSE(m.placed);
    EXPECT_EQ(m.held, 0) << "let go again";
    EXPECT_EQ(m.pressed, 1) << "the click went down in between";

    m = feed(r, {{EV_KEY, BTN_RIGHT, 1}, {EV_KEY, BTN_MIDDLE, 1}, sync});
    EXPECT_EQ(m.held, 6);
    EXPECT_EQ(m.pressed, 6);
}

TEST(EvdevMouse, NothingIsReportedBeforeTheSyncOrAfterLostEvents) {
    EvdevReader r = evdevReader(mouse());
    int reports;
    feed(r, {{EV_REL, REL_X, 5}, {EV_MSC, MSC_SCAN, 4}}, &reports);
    EXPECT_EQ(reports, 0);
    MouseReport m = feed(r, {{EV_SYN, SYN_DROPPED, 0}, sync}, &reports);
    EXPECT_EQ(reports, 0) << "what came before the loss is dropped with it";
    EXPECT_EQ(m.dx, 0);
}

TEST(EvdevTablet, PlacesThePointerOnThePicture) {
    EvdevReader r = evdevReader(tablet());
    MouseReport m = feed(r, {{EV_ABS, ABS_X, 32767}, {EV_ABS, ABS_Y, 0}, sync});
    EXPECT_TRUE(m.placed);
    EXPECT_EQ(m.x, 639);
    EXPECT_EQ(m.y, 0);
    m = feed(r, {{EV_ABS, ABS_Y, 16384}, {EV_KEY, BTN_TOUCH, 1}, sync});
    EXPECT_EQ(m.x, 639) << "an axis that did not move keeps its place";
    EXPECT_EQ(m.y, 239);
    EXPECT_EQ(m.pressed, 1);
}

TEST(EvdevTouchpad, MovesByTheFingerAndClicksOnlyByItsButton) {
    PointerCapabilities caps = with(tablet(), &PointerCapabilities::finger, true);
    caps.left = true;
    caps.maxX = 6399; // a hundredth of the pad is a pixel across
    caps.maxY = 4799;
    EvdevReader r = evdevReader(caps);
    MouseReport m = feed(r, {{EV_KEY, BTN_TOUCH, 1},
                             {EV_ABS, ABS_X, 1000},
                             {EV_ABS, ABS_Y, 1000},
                             sync,
                             {EV_ABS, ABS_X, 1500},
                             sync});
    EXPECT_FALSE(m.placed);
    EXPECT_EQ(m.dx, 50) << "from where the finger came down";
    EXPECT_EQ(m.dy, 0);
    EXPECT_EQ(m.pressed, 0) << "a touch is no click";
    m = feed(r, {{EV_KEY, BTN_TOUCH, 0},
                 sync,
                 {EV_ABS, ABS_X, 5000},
                 sync,
                 {EV_KEY, BTN_TOUCH, 1},
                 {EV_ABS, ABS_X, 5100},
                 sync});
    EXPECT_EQ(m.dx, 0) << "a finger lifted and put down elsewhere does not jump";
    m = feed(r, {{EV_ABS, ABS_X, 5200}, {EV_KEY, BTN_LEFT, 1}, sync});
    EXPECT_EQ(m.dx, 10);
    EXPECT_EQ(m.pressed, 1);
}

} // namespace
