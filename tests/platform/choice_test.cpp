// Which backend the editor chooses, and the reason it gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/backend_choice.h"

namespace {

struct ChoiceCase {
    const char* name;
    BackendFacts facts;
    BackendKind kind;
    const char* reason;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const ChoiceCase choiceCases[] = {
    {"x_display", {"", ":0", "", "", "/dev/tty2"}, backendWindow, "DISPLAY=:0"},
    {"wayland", {"", "", "wayland-0", "", ""}, backendWindow, "WAYLAND_DISPLAY=wayland-0"},
    {"sdl_driver_asked",
     {"", "", "", "dummy", "/dev/tty2"},
     backendWindow,
     "SDL_VIDEODRIVER=dummy"},
    {"virtual_terminal",
     {"", "", "", "", "/dev/tty3"},
     backendConsole,
     "standard input is the virtual terminal /dev/tty3"},
    {"nothing",
     {"", "", "", "", ""},
     backendNone,
     "no DISPLAY or WAYLAND_DISPLAY, and standard input is no virtual terminal"},
    {"forced_console", {"console", ":0", "", "", ""}, backendConsole, "VORLA_BACKEND=console"},
    {"forced_window", {"sdl", "", "", "", "/dev/tty1"}, backendWindow, "VORLA_BACKEND=sdl"},
    {"forced_unknown",
     {"fb", ":0", "", "", "/dev/tty1"},
     backendNone,
     "VORLA_BACKEND=fb is neither sdl nor console"},
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, FollowsTheFactsAndSaysWhy) {
    const ChoiceCase& c = GetParam();
    const BackendChoice got = chooseBackend(c.facts);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Backend, Choice, ::testing::ValuesIn(choiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a terminal of the console's own is one: not a file, not a pseudo-terminal.
TEST(Choice, OtherDescriptorsAreNoVirtualTerminal) {
    const int file = open("/proc/self/status", O_RDONLY);
    ASSERT_GE(file, 0);
    EXPECT_EQ(virtualTerminalName(file), "");
    close(file);
    const int pty = posix_openpt(O_RDWR | O_NOCTTY);
    if (pty >= 0) {
        EXPECT_EQ(virtualTerminalName(pty), "");
        close(pty);
    }
}

} // namespace
