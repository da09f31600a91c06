// Ended by a signal: unsaved work is written to the recovery folder first, nothing else is,
// and a converter that runs is ended with its folder removed.
#include "scratch_folder.h"
#include "session.h"

#include "app/app.h"
#include "fileio/loader.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An environment variable set for one test and put back after it.
struct Env {
    std::string name, old;
    bool had;
    Env(const char* n, const std::string& value) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        old = v ? v : "";
        setenv(n, value.c_str(), 1);
    }
    ~Env() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

class Ending : public ::testing::Test {
  protected:
    ScratchFolder dir{"vorla-end"};
    fs::path recovery;
    std::string file;
    void SetUp() override {
        resetEverything();
        recovery = dir / "state" / "vorla" / "recovery";
        buildFontSet({{437, {8, 16}}});
        file = (dir / "EGA.CPI").string();
        std::snprintf(fileName, sizeof fileName, "%s", file.c_str());
        ASSERT_EQ(saveFontFile(), 0);
        resetEverything();
    }
    void TearDown() override { resetEverything(); }
    // Runs the program on these arguments until it ends by a signal; that signal, or 0.
    int endedBy(std::vector<std::string> args) {
        args.insert(args.begin(), "vorla");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        try {
            vorlaMain(int(args.size()), argv.data());
        } catch (const headless::EndedBySignal& e) {
            return e.signal;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "ended otherwise: " << e.what();
        }
        return 0;
    }
    std::vector<fs::path> copies() {
        std::vector<fs::path> out;
        if (fs::exists(recovery))
            for (const auto& e : fs::directory_iterator(recovery))
                out.push_back(e.path());
        return out;
    }
};

struct SignalCase {
    const char* name;
    int signal;
    bool changed;
};

const SignalCase signalCases[] = {
    {"SIGTERM with changes", SIGTERM, true},   {"SIGHUP with changes", SIGHUP, true},
    {"SIGINT with changes", SIGINT, true},     {"SIGTERM without changes", SIGTERM, false},
    {"SIGHUP without changes", SIGHUP, false}, {"SIGINT without changes", SIGINT, false},
};

TEST_F(Ending, UnsavedWorkIsWrittenBeforeTheSignalEndsTheProgram) {
    const Env state("XDG_STATE_HOME", (dir / "state").string());
    for (const SignalCase& c : signalCases) {
        SCOPED_TRACE(c.name);
        resetEverything();
        fs::remove_all(dir / "state");
        if (c.changed) headless::queueKey(kSpace);
        headless::queueSignal(c.signal);
        headless::queueKey(kDown); // never read: the program has ended
        testing::internal::CaptureStderr();
        EXPECT_EQ(endedBy({file}), c.signal);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(headless::pendingKeys(), 1);
        const std::vector<fs::path> written = copies();
        if (!c.changed) {
            EXPECT_TRUE(written.empty());
            EXPECT_EQ(said, "");
            continue;
        }
        ASSERT_EQ(written.size(), 1u);
        const std::string name = written[0].filename().string();
        EXPECT_EQ(name.rfind("EGA.CPI-", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("EGA.CPI-20260131-142305").size()) << name;
        EXPECT_EQ(said, "vorla: unsaved changes written to " + written[0].string() + "\n");
        struct stat st;
        ASSERT_EQ(stat(recovery.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is the user's alone";
        // The copy is the font set as it was, with the pixel drawn, and loads like any file.
        const fs::path check = dir / "held.cpi";
        ASSERT_EQ(saveFontFileTo(check.c_str()), 0);
        EXPECT_EQ(bytesOf(written[0]), bytesOf(check));
        EXPECT_NE(bytesOf(written[0]), bytesOf(file));
        freeFontSet(freeEverything, 0, 0);
        clearFontSet();
        std::snprintf(fileName, sizeof fileName, "%s", written[0].c_str());
        EXPECT_EQ(loadFontFile(), 0) << message;
    }
}

TEST_F(Ending, WithoutAnAbsoluteStateFolderTheCopyGoesUnderHome) {
    const Env home("HOME", (dir / "home").string());
    const Env state("XDG_STATE_HOME", "relative/ignored");
    headless::queueKey(kSpace);
    headless::queueSignal(SIGTERM);
    testing::internal::CaptureStderr();
    EXPECT_EQ(endedBy({file}), SIGTERM);
    testing::internal::GetCapturedStderr();
    const fs::path folder = dir / "home" / ".local" / "state" / "vorla" / "recovery";
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(Ending, AConverterThatRunsIsEndedAndItsFolderRemoved) {
    const Env state("XDG_STATE_HOME", (dir / "state").string());
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "tmp");
    const Env path("PATH", (dir / "bin").string() + ":" + std::getenv("PATH"));
    const Env tmp("TMPDIR", (dir / "tmp").string());
    // The converter asks for the editor's end and would then run for ten minutes.
    {
        std::ofstream out(dir / "bin" / "cpx2cpi");
        out << "#!/bin/sh\nkill -TERM $PPID\nexec sleep 600\n";
    }
    fs::permissions(dir / "bin" / "cpx2cpi", fs::perms::owner_all);
    {
        std::ofstream out(dir / "packed.cpx", std::ios::binary);
        out << "\x81\xFC"
            << "FONT   " << std::string(16, '\0');
    }
    EXPECT_EQ(endedBy({(dir / "packed.cpx").string()}), SIGTERM);
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "the converter's folder is removed";
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the converter is ended and reaped";
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(copies().empty());
}

} // namespace
