// The programs' usual options, run as a user runs them: what goes to which stream, and the
// exit status.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a built program with its standard output and error in files, no display, in dir.
Outcome run(const std::vector<std::string>& args, const fs::path& dir) {
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    const std::string program = std::string(VORLA_BIN_DIR) + "/" + args[0];
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < args.size(); i++)
        argv.push_back(const_cast<char*>(args[i].c_str()));
    argv.push_back(nullptr);
    // No display: the editor must answer its options without opening a window.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir.string()};
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string cwd = fs::current_path();
    fs::current_path(dir);
    pid_t pid;
    Outcome r;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

enum Stream { toOut, toErr };

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    Stream stream;        // where the text goes; the other stream stays empty
    const char* mustHave; // a piece of that text
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

const OptionCase optionCases[] = {
    {"vorla_help", {"vorla", "--help"}, 0, toOut, "usage: vorla [FILE]"},
    {"vorla_help_lists_the_keys", {"vorla", "--help"}, 0, toOut, "F10 (10.end)"},
    {"vorla_version", {"vorla", "--version"}, 0, toOut, "vorla 1.3a"},
    // Anything else is a file name, as the editor has always taken it.
    {"vorla_unknown_option_is_a_file",
     {"vorla", "--bogus"},
     100,
     toOut,
     "100:No valid file at this path"},
    {"vorla_file_named_help", {"vorla", "./--help"}, 100, toOut, "100:No valid file"},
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
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorla-options-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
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
    EXPECT_EQ(other, "");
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
