// "use": the save, then the two console commands run without a shell, with a stand-in "mode".
#include "support.h"

#include "../formats/font_bytes.h"

#include "edit/edit.h"
#include "fileio/commands.h"
#include "fileio/loader.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeScript(const fs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), 0755);
}

// Runs in a directory of its own that is also the whole search path, so that the only
// programs to be found are the stand-ins written here.
class UseTest : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        oldDir_ = fs::current_path();
        work_ = tempDir() / "work";
        bin_ = tempDir() / "bin";
        fs::create_directories(work_);
        fs::create_directories(bin_);
        fs::current_path(work_);
        setenv("PATH", bin_.c_str(), 1);
        log_ = tempDir() / "calls.log";
    }
    void TearDown() override {
        fs::current_path(oldDir_);
        setenv("PATH", oldPath_.c_str(), 1);
        CommandTest::TearDown();
    }
    // Records each call, one bracketed argument after another, and prints a line.
    void installMode() {
        writeScript(bin_ / "mode",
                    "{ printf call; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '" +
                        log_.string() + "'\necho \"stand-in mode: $2\"\necho 'to stderr' >&2\n");
    }
    // Programs that a shell would start for the command substitutions of a hostile name.
    void installTraps() {
        for (const char* name : {"x", "y", "a", "b"})
            writeScript(bin_ / name,
                        ": > '" + (tempDir() / (std::string("ran-") + name)).string() + "'\n");
    }
    std::string calls() { return readText(log_); }

    fs::path work_, bin_, log_;

  private:
    std::string oldPath_;
    fs::path oldDir_;
};

struct UseCase {
    const char* what;
    uint16_t codepage;
    std::string name;
    std::string calls;
};

void PrintTo(const UseCase& c, std::ostream* os) { *os << c.what; }

const std::string longName = std::string(240, 'n') + ".cpi";

const UseCase useCases[] = {
    {"plain_name", 850, "FONTS.CPI",
     "call [con:cp] [prep=((850)] [FONTS.CPI)]\ncall [con:cp] [sel=850]\n"},
    {"two_digit_code_page", 37, "f.cpi",
     "call [con:cp] [prep=((37)] [f.cpi)]\ncall [con:cp] [sel=37]\n"},
    {"hostile_name", 850, "a;b$(x)`y`>z",
     "call [con:cp] [prep=((850)] [a;b$(x)`y`>z)]\ncall [con:cp] [sel=850]\n"},
    {"long_name", 65535, longName,
     "call [con:cp] [prep=((65535)] [" + longName + ")]\ncall [con:cp] [sel=65535]\n"},
};

class UseCommand : public UseTest, public ::testing::WithParamInterface<UseCase> {};

TEST_P(UseCommand, SavesThenPreparesAndSelectsTheCurrentCodePage) {
    const UseCase& c = GetParam();
    installMode();
    installTraps();
    buildFontSet({{437, {8}}, {c.codepage, {16}}});
    editorState.curCp = 1;
    editorState.curHeight = 16;
    const EditorState state = editorState;
    headless::queueText(c.name + "\n");
    ASSERT_NO_THROW(cmdUse());
    EXPECT_EQ(headless::pendingKeys(), 0);
    EXPECT_EQ(calls(), c.calls);
    const std::string cp = std::to_string(c.codepage);
    const std::string prep = "mode con:cp prep=((" + cp + ") " + c.name + ")";
    const std::string sel = "mode con:cp sel=" + cp;
    // Both lines and what the program printed reached the screen's console, in order.
    EXPECT_EQ(headless::consoleText(), prep + "\nstand-in mode: prep=((" + cp + ")\nto stderr\n" +
                                           sel + "\nstand-in mode: sel=" + cp + "\nto stderr\n");
    EXPECT_STREQ(message, sel.c_str());
    EXPECT_EQ(fileName, c.name);
    EXPECT_EQ(lastError, 0);
    EXPECT_TRUE(fs::exists(work_ / c.name)) << "the file was not saved first";
    EXPECT_EQ(std::memcmp(&state, &editorState, sizeof state), 0);
    EXPECT_TRUE(screenIsRedrawn(fullRedraw));
    for (const char* name : {"x", "y", "a", "b"})
        EXPECT_FALSE(fs::exists(tempDir() / (std::string("ran-") + name))) << name << " was run";
    EXPECT_FALSE(fs::exists(work_ / "z")) << "output was redirected";
}

INSTANTIATE_TEST_SUITE_P(Names, UseCommand, ::testing::ValuesIn(useCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A console font's pages are no code pages: the console gets the code page that a FONT file
// of it would hold, whatever page is shown.
TEST_F(UseTest, AConsoleFontGivesTheCodePageItIsPlacedOn) {
    installMode();
    fonttest::Psf2 s;
    s.count = 512;
    for (int g = 0; g < 512; g++)
        s.table.push_back(g < 256 ? fonttest::Chars{fonttest::iconvChar(850, uint8_t(g))}
                                  : fonttest::Chars{});
    std::ofstream(work_ / "two.psf", std::ios::binary)
        .write(reinterpret_cast<const char*>(fonttest::psf2(s).data()),
               std::streamsize(fonttest::psf2(s).size()));
    std::snprintf(fileName, sizeof fileName, "%s", (work_ / "two.psf").c_str());
    ASSERT_EQ(openFontSet(loadFontFile), 0) << message;
    editorState.curCp = 1;
    headless::queueText("saved.psf\n");
    ASSERT_NO_THROW(cmdUse());
    EXPECT_EQ(calls(), "call [con:cp] [prep=((850)] [saved.psf)]\ncall [con:cp] [sel=850]\n");
}

// n at the question before a save that loses something runs nothing and shows nothing more.
TEST_F(UseTest, ASaveNotAgreedToRunsNothing) {
    installMode();
    buildFontSet({{437, {8, 16}}});
    headless::queueText("x.psf\nn");
    ASSERT_NO_THROW(cmdUse());
    EXPECT_EQ(headless::pendingKeys(), 0);
    EXPECT_FALSE(fs::exists(log_)) << "a command ran after the save was declined";
    EXPECT_FALSE(fs::exists(work_ / "x.psf"));
    EXPECT_EQ(headless::consoleText(), "Lost: 1 other height");
    EXPECT_EQ(lastError, 0);
    EXPECT_TRUE(screenIsRedrawn(fullRedraw));
}

TEST_F(UseTest, AFailedSaveIsOfferedAgainAndGivingUpRunsNothing) {
    installMode();
    buildFontSet({{850, {8}}});
    const std::string bad = (tempDir() / "missing" / "x.cpi").string();
    headless::queueText(bad + "\nn");
    ASSERT_NO_THROW(cmdUse());
    EXPECT_FALSE(fs::exists(log_)) << "a command ran after the save was given up";
    EXPECT_EQ(headless::consoleText(), "200:Cannot create file at this path\n");
    EXPECT_EQ(lastError, 200);
    EXPECT_STREQ(fileName, "Nie_wybrano_pliku") << "the name of a file never written";
    EXPECT_TRUE(screenIsRedrawn(fullRedraw));

    headless::reset();
    setVideoMode(18);
    headless::queueText(bad + "\ny" + "ok.cpi\n");
    ASSERT_NO_THROW(cmdUse());
    EXPECT_EQ(calls(), "call [con:cp] [prep=((850)] [ok.cpi)]\ncall [con:cp] [sel=850]\n");
    EXPECT_EQ(
        headless::consoleText().rfind("200:Cannot create file at this path\nmode con:cp prep=", 0),
        0u)
        << headless::consoleText();
}

// A program that cannot be started: its failure is shown for the wait and the editor goes on.
void expectFailureShown() {
    headless::queueText("FONTS.CPI\n");
    ASSERT_NO_THROW(cmdUse());
    EXPECT_EQ(headless::consoleText(), "mode con:cp prep=((850) FONTS.CPI)\nmode: cannot be run\n"
                                       "mode con:cp sel=850\nmode: cannot be run\n");
    EXPECT_STREQ(message, "mode con:cp sel=850");
    EXPECT_TRUE(fs::exists("FONTS.CPI"));
    EXPECT_TRUE(screenIsRedrawn(fullRedraw));
    headless::queueText("852\n");
    ASSERT_NO_THROW(cmdNumber());
    EXPECT_EQ(codepageNumbers(), std::vector<uint16_t>{852});
}

TEST_F(UseTest, AModeThatCannotStartIsShownAndTheEditorGoesOn) {
    // Found on PATH, but its interpreter does not exist.
    std::ofstream(bin_ / "mode") << "#!/nonexistent/interpreter\n";
    ::chmod((bin_ / "mode").c_str(), 0755);
    buildFontSet({{850, {8}}});
    expectFailureShown();
}

TEST_F(UseTest, NoModeAnywhereIsShownAndTheEditorGoesOn) {
    // The vorla-mode beside the program stands in for a missing mode; only without it does
    // nothing run at all. So this runs in a copy of the test program that stands alone.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    if (!std::getenv("VORLA_USE_TEST_ALONE") && fs::exists(self.parent_path() / "vorla-mode")) {
        const fs::path alone = tempDir() / "alone";
        fs::create_directories(alone);
        fs::copy_file(self, alone / self.filename());
        const std::string command =
            "VORLA_USE_TEST_ALONE=1 '" + (alone / self.filename()).string() +
            "' --gtest_filter=UseTest.NoModeAnywhereIsShownAndTheEditorGoesOn"
            " >'" +
            (tempDir() / "alone.log").string() + "' 2>&1";
        setenv("PATH", "/usr/bin:/bin", 1); // for the shell that starts the copy
        const int status = std::system(command.c_str());
        setenv("PATH", bin_.c_str(), 1);
        const std::string log = readText(tempDir() / "alone.log");
        EXPECT_EQ(status, 0) << log;
        EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
        return;
    }
    buildFontSet({{850, {8}}});
    expectFailureShown();
}

} // namespace
