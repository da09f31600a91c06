// The programs' usual options, run as a user runs them: what goes to which stream, and the
// exit status.
#include <gtest/gtest.h>

#include "run_program.h"
#include "scratch_folder.h"

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Outcome = ProgramOutcome;

// Runs a built program in dir with no display and nothing on PATH but the system's.
Outcome run(const std::vector<std::string>& args, const fs::path& dir) {
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir.string()};
    const std::string program = std::string(VORLA_BIN_DIR) + "/" + args[0];
    return runProgramCapturing(program, program, {args.begin() + 1, args.end()},
                               {dir.string(), &env, true});
}

enum Stream { toOut, toErr };

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    Stream stream;          // where the text goes
    const char* mustHave;   // a piece of that text; "" when both streams stay empty
    const char* other = ""; // all of the other stream
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

const OptionCase optionCases[] = {
    {"vorla_help", {"vorla", "--help"}, 0, toOut, "usage: vorla [FILE]"},
    {"vorla_help_lists_the_keys", {"vorla", "--help"}, 0, toOut, "F10 (10.end)"},
    {"vorla_version", {"vorla", "--version"}, 0, toOut, "vorla 1.3a"},
    // With no display and /dev/null for standard input there is nothing to show itself on.
    {"vorla_version_tells_the_backend",
     {"vorla", "--version"},
     0,
     toOut,
     "backend: none (no DISPLAY or WAYLAND_DISPLAY, and standard input is no virtual terminal)"},
    // Anything else is a file name, as the editor has always taken it; the reason it was not
    // opened goes to standard error.
    {"vorla_unknown_option_is_a_file",
     {"vorla", "--bogus"},
     100,
     toOut,
     "100:No valid file at this path\n\n",
     "vorla: No such file or directory\n"},
    {"vorla_file_named_help",
     {"vorla", "./--help"},
     100,
     toOut,
     "100:No valid file",
     "vorla: No such file or directory\n"},
    // A console given back only by a word that names one; nothing is opened for any other.
    {"vorla_restore_console_with_no_terminal_in",
     {"vorla", "--restore-console"},
     1,
     toErr,
     "vorla: standard input is no virtual terminal: name the one to give back, as in vorla "
     "--restore-console /dev/tty1\n"},
    {"vorla_restore_console_of_a_serial_line",
     {"vorla", "--restore-console", "/dev/ttyS0"},
     1,
     toErr,
     "vorla: /dev/ttyS0 names no virtual terminal (/dev/ttyN or N, N from 1 to 63)\n"},
    {"vorla_restore_console_of_the_one_in_front",
     {"vorla", "--restore-console", "0"},
     1,
     toErr,
     "vorla: 0 names no virtual terminal"},
    {"vorla_restore_console_of_a_name_escaped",
     {"vorla", "--restore-console", "1\n"},
     1,
     toErr,
     "vorla: 1\\x0a names no virtual terminal"},
    {"vorla_restore_console_of_two",
     {"vorla", "--restore-console", "1", "2"},
     1,
     toErr,
     "vorla: --restore-console takes one virtual terminal, /dev/ttyN or N\n"},
    {"cpx2cpi_help", {"cpx2cpi", "--help"}, 0, toOut, "usage: cpx2cpi [-q] INPUT OUTPUT [q]"},
    {"cpx2cpi_version", {"cpx2cpi", "--version"}, 0, toOut, "cpx2cpi 1.3a"},
    {"cpx2cpi_converts", {"cpx2cpi", "EGA.CPX", "out.cpi"}, 0, toOut, "-> out.cpi (58880 bytes)"},
    {"cpx2cpi_dash_q_is_quiet", {"cpx2cpi", "-q", "EGA.CPX", "out.cpi"}, 0, toOut, ""},
    {"cpx2cpi_q_is_quiet", {"cpx2cpi", "EGA.CPX", "out.cpi", "q"}, 0, toOut, ""},
    {"cpx2cpi_unknown_option", {"cpx2cpi", "-x", "EGA.CPX", "out.cpi"}, 4, toErr, "usage: cpx2cpi"},
    {"cpx2cpi_missing_output", {"cpx2cpi", "EGA.CPX"}, 4, toErr, "usage: cpx2cpi"},
    {"cpx2cpi_quiet_wrong_usage", {"cpx2cpi", "-q", "EGA.CPX"}, 4, toErr, ""},
    {"mode_help", {"vorla-mode", "--help"}, 0, toOut, "usage: vorla-mode con:cp prep=((N) FILE)"},
    {"mode_version", {"vorla-mode", "--version"}, 0, toOut, "vorla-mode 1.3a"},
    {"mode_unknown_option", {"vorla-mode", "--bogus"}, 2, toErr, "usage: vorla-mode"},
};

class InTempDir : public ::testing::Test {
  protected:
    ScratchFolder dir{"vorla-options"};
};

class Options : public InTempDir, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(Options, GoToTheirStreamWithTheirStatus) {
    const OptionCase& c = GetParam();
    fs::copy_file(fs::path(VORLA_FIXTURES) / "EGA.CPX", dir / "EGA.CPX");
    const Outcome r = run(c.args, dir);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::string& text = c.stream == toOut ? r.out : r.err;
    const std::string& other = c.stream == toOut ? r.err : r.out;
    if (*c.mustHave)
        EXPECT_NE(text.find(c.mustHave), std::string::npos)
            << "out: " << r.out << "\nerr: " << r.err;
    else
        EXPECT_EQ(text, ""); // quiet
    EXPECT_EQ(other, c.other);
}

INSTANTIATE_TEST_SUITE_P(Programs, Options, ::testing::ValuesIn(optionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InTempDir, AFileNamedHelpOpensByItsPath) {
    fs::copy_file(fs::path(VORLA_FIXTURES) / "EGA.CPI", dir / "--help");
    // It loads, then finds no display: 400, not the usage.
    const Outcome r = run({"vorla", "./--help"}, dir);
    EXPECT_EQ(r.status, 400 & 0xFF) << r.out << r.err;
    EXPECT_NE(r.out.find("400:Cannot enter graphic mode"), std::string::npos) << r.out;
}

// A display that is named but cannot be reached is no display: 400, never a window that
// nobody sees.
TEST_F(InTempDir, AnUnreachableDisplayEnds400) {
    int number = 5000;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        number++;
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir.path.string(),
                                          "DISPLAY=:" + std::to_string(number)};
    // Under timeout, so that an editor that never ends fails here (124) rather than hangs.
    const Outcome r = runProgramCapturing("/usr/bin/timeout", "timeout",
                                          {"20", std::string(VORLA_BIN_DIR) + "/vorla",
                                           (fs::path(VORLA_FIXTURES) / "EGA.CPI").string()},
                                          {dir.path.string(), &env, true});
    EXPECT_EQ(r.status, 400 & 0xFF) << r.out << r.err;
    EXPECT_NE(r.out.find("400:Cannot enter graphic mode"), std::string::npos) << r.out;
}

// A font file cut off inside its last bitmap loads with the rest blank, and says so once.
struct CutCase {
    const char* name;
    long length;  // of EGA.CPI (58880 bytes, its data ending at 58705)
    long missing; // what the notice counts; 0: no notice
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

const CutCase cutCases[] = {
    {"whole", 58880, 0},
    {"without_its_trailer", 58705, 0},
    {"one_byte_short", 58704, 1},
    {"inside_the_last_glyphs", 58605, 100},
    {"without_the_last_bitmap", 58705 - 2048, 2048},
};

class CutOff : public InTempDir, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutOff, StartUpNamesTheFileAndTheMissingBytes) {
    const CutCase& c = GetParam();
    const fs::path cut = dir / "CUT.CPI";
    fs::copy_file(fs::path(VORLA_FIXTURES) / "EGA.CPI", cut);
    fs::resize_file(cut, static_cast<std::uintmax_t>(c.length));
    const Outcome r = run({"vorla", cut.string()}, dir);
    // Loaded, then no display.
    EXPECT_EQ(r.status, 400 & 0xFF) << r.out << r.err;
    if (c.missing == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        const std::string want = "vorla: " + cut.string() +
                                 " ends early: " + std::to_string(c.missing) +
                                 (c.missing == 1 ? " byte" : " bytes") + " missing, shown blank\n";
        EXPECT_EQ(r.err, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, CutOff, ::testing::ValuesIn(cutCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
