// Running programs: found on PATH, arguments passed as they are, never through a shell.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_folder.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

struct Process : ::testing::Test {
    ScratchFolder dir{"vorla-process"};
    fs::path previous;
    void SetUp() override {
        headless::reset();
        previous = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(previous);
        headless::reset();
    }
};

TEST_F(Process, ExitStatusComesBack) {
    EXPECT_EQ(runProgram({"true"}), 0);
    EXPECT_EQ(runProgram({"false"}), 1);
    EXPECT_EQ(runProgram({"sh", "-c", "exit 7"}), 7);
}

TEST_F(Process, ProgramThatCannotStartGivesMinusOne) {
    EXPECT_EQ(runProgram({"vorla-no-such-program"}), -1);
    EXPECT_EQ(runProgram({}), -1);
    EXPECT_EQ(runProgramToConsole({"vorla-no-such-program", "x"}), -1);
    // A name a shell would split or expand is one name here, and names no program.
    for (const char* name :
         {"true;true", "$(touch made)", "`touch made`", "true > made", "true | true"})
        EXPECT_EQ(runProgram({name}), -1) << name;
    EXPECT_FALSE(fs::exists("made"));
}

TEST_F(Process, KilledProgramDidStart) {
    EXPECT_EQ(runProgram({"sh", "-c", "kill -9 $$"}), 128 + 9);
}

TEST_F(Process, ShellCharactersReachTheProgramUnchanged) {
    const std::string arg = "a;b $(touch made) `touch made2` > out | x & y";
    EXPECT_EQ(runProgramToConsole({"printf", "%s|", arg, "two words"}), 0);
    EXPECT_EQ(headless::stdoutText(), arg + "|two words|");
    EXPECT_FALSE(fs::exists("made"));
    EXPECT_FALSE(fs::exists("made2"));
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(Process, OutputAndErrorsReachTheScreenConsole) {
    ASSERT_NE(setVideoMode(18), 0);
    setTextPosition(13, 21);
    EXPECT_EQ(runProgramToConsole({"sh", "-c", "echo out; echo err >&2; exit 3"}), 3);
    EXPECT_EQ(headless::consoleText(), "out\nerr\n");
    EXPECT_TRUE(platformtest::cellShows(13, 21, 'o'));
    EXPECT_TRUE(platformtest::cellShows(14, 1, 'e'));
}

TEST_F(Process, OutputLargerThanAPipeIsReadWhole) {
    EXPECT_EQ(runProgramToConsole({"seq", "1", "40000"}), 0);
    const std::string out = headless::stdoutText();
    EXPECT_EQ(out.size(), 228894u); // the digits of 1 to 40000 and their line feeds
    EXPECT_EQ(out.substr(out.size() - 6), "40000\n");
}

TEST_F(Process, ChildGetsNoTerminalInput) {
    // A program that reads its input ends at once instead of waiting for the keyboard.
    EXPECT_EQ(runProgramToConsole({"cat"}), 0);
    EXPECT_EQ(headless::stdoutText(), "");
}

// A program started for the editor ends with it. A helper process stands in for the editor
// so that it can be killed; the orphan then comes to this test's own helper, which sees how
// it ended.
TEST_F(Process, ProgramEndsWhenTheEditorIsKilled) {
    for (bool toConsole : {false, true}) {
        SCOPED_TRACE(toConsole ? "runProgramToConsole" : "runProgram");
        fs::remove("child.pid");
        const pid_t reaper = fork();
        ASSERT_GE(reaper, 0);
        if (reaper == 0) {
            prctl(PR_SET_CHILD_SUBREAPER, 1);
            const pid_t editor = fork();
            if (editor == 0) {
                const std::vector<std::string> args = {
                    "sh", "-c",
                    "echo $$ > child.pid.new && "
                    "mv child.pid.new child.pid && exec sleep 10"};
                toConsole ? runProgramToConsole(args) : runProgram(args);
                _exit(0);
            }
            for (int i = 0; i < 2000 && !fs::exists("child.pid"); i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!fs::exists("child.pid")) _exit(2);
            kill(editor, SIGKILL);
            waitpid(editor, nullptr, 0);
            // Without the parent-death signal this waits out the whole sleep and sees an exit.
            int status = 0;
            if (waitpid(-1, &status, 0) < 0) _exit(3);
            _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(reaper, &status, 0), reaper);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the program outlived the editor; 2: it never "
                                             "started; 3: it was not seen to end";
    }
}

// An ending signal that comes while a child runs: the wait ends the child and hands the
// signal over. The child here sends it and would then run for ten minutes.
struct Ended {
    int signal;
};
void throwEnded(int signal) { throw Ended{signal}; }

TEST_F(Process, AnEndingSignalEndsTheChildAndIsHandedOver) {
    const std::vector<std::string> child = {"sh", "-c", "kill -HUP $PPID; exec sleep 600"};
    for (int (*run)(const std::vector<std::string>&) : {runProgram, runProgramToConsole}) {
        setEndSignalHandler(throwEnded);
        int got = 0;
        try {
            run(child);
        } catch (const Ended& e) {
            got = e.signal;
        }
        EXPECT_EQ(got, SIGHUP);
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the child is reaped";
        EXPECT_EQ(errno, ECHILD);
        setEndSignalHandler(nullptr);
    }
}

TEST_F(Process, ASignalNotedBeforeTheChildStartsIsNotMissed) {
    setEndSignalHandler(throwEnded);
    std::raise(SIGTERM);
    int got = 0;
    try {
        runProgram({"sleep", "600"});
    } catch (const Ended& e) {
        got = e.signal;
    }
    EXPECT_EQ(got, SIGTERM);
    setEndSignalHandler(nullptr);
}

} // namespace
