// Start-up: the command-line load, the first height, the refusals before graphics, the exit.
#include "case_names.h"
#include "scratch_folder.h"
#include "session.h"

#include "app/app.h"
#include "fileio/writer.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

EditorState& st = editorState;

class Startup : public ::testing::Test {
  protected:
    ScratchFolder dir{"vorla-app"};
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }

    // Runs the program with these arguments: the status it ends with, or -1 when it reached
    // the main loop and ran out of script there.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "vorla");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        try {
            return vorlaMain(int(args.size()), argv.data());
        } catch (const headless::ScriptEnd&) {
            return -1;
        } catch (const headless::Exit& e) {
            return e.status;
        }
    }

    // A font file of these pages, written by the program's own writer.
    std::string writeFile(const std::string& name, const std::vector<PageSpec>& pages) {
        buildFontSet(pages);
        const std::string path = (dir / name).string();
        std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
        EXPECT_EQ(saveFontFile(), 0) << message;
        freeFontSet(freeEverything, 0, 0);
        clearFontSet();
        resetShared();
        return path;
    }
};

TEST_F(Startup, WithoutAFileTheReducedEditorRuns) {
    headless::setMousePresent(true);
    EXPECT_EQ(run({}), -1);
    EXPECT_TRUE(headless::isOpen());
    EXPECT_EQ(st.fileOpen, 0);
    EXPECT_EQ(st.curHeight, 8);
    EXPECT_EQ(st.mousePresent, 0xFFFF);
    EXPECT_TRUE(headless::mouseVisible());
    EXPECT_STREQ(fileName, "Nie_wybrano_pliku");
    EXPECT_EQ(diffFromFullRedraw(), "");
    // Between the rules nothing is drawn.
    for (int y = 16; y < 464; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(headless::pixel(x, y), 0) << x << "," << y;
}

TEST_F(Startup, AFixtureLoadsAndF10EndsWithZero) {
    const fs::path ega = fixture("EGA.CPI");
    headless::setMousePresent(true);
    headless::queueKey(kDown);
    headless::queueKey(kF10);
    // Further arguments are ignored.
    EXPECT_EQ(run({ega.string(), "/nonexistent"}), 0);
    EXPECT_EQ(st.fileOpen, 1);
    EXPECT_EQ(st.curHeight, 8);
    EXPECT_EQ(st.pixRow, 3);
    EXPECT_FALSE(headless::isOpen());
    EXPECT_EQ(fontSet.fih, nullptr);
    EXPECT_EQ(liveAllocations(), 0);
    EXPECT_EQ(headless::stdoutText(), "");
}

TEST_F(Startup, WithoutAMouseNoMouseCallFollowsTheFirstReset) {
    const std::string path = writeFile("nomouse.cpi", {{437, {8, 16}}});
    headless::queueKey(kDown);
    headless::queueKey(kTab);
    headless::queueKey(kRight);
    headless::queueKey(kF10);
    EXPECT_EQ(run({path}), 0);
    EXPECT_EQ(st.mousePresent, 0);
    EXPECT_EQ(headless::mouseCallCount(), 1) << "only the reset at start-up";
}

TEST_F(Startup, TheCloseButtonEndsAsF10Does) {
    const std::string path = writeFile("close.cpi", {{437, {8, 16}}});
    headless::setMousePresent(true);
    ASSERT_EQ(run({path}), -1);
    ASSERT_TRUE(headless::isOpen());
    int status = -1;
    try {
        platformCloseRequested();
    } catch (const headless::Exit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(headless::isOpen());
    EXPECT_EQ(fontSet.fih, nullptr);
    EXPECT_EQ(liveAllocations(), 0);
}

struct FirstHeightCase {
    const char* name;
    std::vector<PageSpec> pages;
    int want;
};

void PrintTo(const FirstHeightCase& c, std::ostream* os) { *os << c.name; }

const FirstHeightCase firstHeightCases[] = {
    {"all_three", {{437, {16, 14, 8}}}, 8},
    {"h14_h16", {{437, {14, 16}}}, 16},
    {"h14", {{437, {14}}}, 14},
    {"h16_and_h8_in_the_next", {{437, {16}}, {850, {8}}}, 16},
    {"h14_and_h8_h16_in_the_next", {{437, {14}}, {850, {8, 16}}}, 14},
};

class FirstHeight : public Startup, public ::testing::WithParamInterface<FirstHeightCase> {};

TEST_P(FirstHeight, ComesFromCodePageZeroIn8_16_14Order) {
    const FirstHeightCase& c = GetParam();
    const std::string path = writeFile("first.cpi", c.pages);
    EXPECT_EQ(run({path}), -1);
    EXPECT_EQ(st.fileOpen, 1);
    EXPECT_EQ(st.curHeight, c.want);
    EXPECT_EQ(lastError, 0);
    EXPECT_EQ(diffFromFullRedraw(), "");
}

INSTANTIATE_TEST_SUITE_P(Pages, FirstHeight, ::testing::ValuesIn(firstHeightCases), caseName);

// Files made before each start: a name of 255 bytes that loads, files the loader refuses for
// what they hold, and a FIFO. Then everything is as at a fresh start.
class StartupFiles : public Startup {
  protected:
    void SetUp() override {
        Startup::SetUp();
        // A name one byte too long for fileName whose first 255 bytes name a loadable file:
        // cutting it would open another file than the one asked for.
        const std::string longDir = (dir / std::string(200, 'd')).string();
        fs::create_directories(longDir);
        prefix = longDir + "/";
        prefix += std::string(255 - prefix.size(), 'f');
        ASSERT_EQ(prefix.size(), 255u);
        fs::rename(writeFile("x.cpi", {{437, {8}}}), prefix);
        // A file whose id would clear the terminal, then cut the message, if printed as it is.
        file("id.cpi", std::string("\xff\x1b[2J\0AB", 8) + std::string(30, '\0'));
        file("text.cpi", "hello, world\n");
        file("pointers.cpi", header(2) + std::string(8, '\0'));
        file("no_pages.cpi", header(1) + std::string(2, '\0'));
        // Compressed, as its first bytes say, and then nothing cpx2cpi can unpack.
        file("damaged.cpx", std::string("\x81\xfc", 2) + std::string(40, '\x55'));
        ASSERT_EQ(mkfifo((dir / "fifo.cpi").c_str(), 0600), 0);
        resetEverything();
    }
    void file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // A FONT file's first record: pnum pointers of type 1, the next record right after it.
    static std::string header(char pnum) {
        return std::string("\xff"
                           "FONT   ",
                           8) +
               std::string(8, '\0') + pnum + '\0' + '\x01' + std::string("\x17\0\0\0", 4);
    }
    std::string prefix;
};

// What the program is given: no argument or one, a name in the scene or one made there.
enum class Arg { none, missing, name256, name255, folder, inScene };

struct RefusalCase {
    const char* name;
    Arg arg;
    const char* file; // for Arg::inScene
    bool display;
    int status;
    std::string out, err; // all of each
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const std::string noFile = "100:No valid file at this path\n\n";
const std::string noGraphics = "400:Cannot enter graphic mode\n";

// Standard output as the editor has always printed it, a line and a blank line after it; the
// reason, where there is one, apart on standard error.
const RefusalCase refusalCases[] = {
    {"missing file", Arg::missing, "", true, 100, noFile, "vorla: No such file or directory\n"},
    {"256 bytes", Arg::name256, "", true, 100, noFile, "vorla: longer than 255 bytes\n"},
    {"a folder", Arg::folder, "", true, 100, noFile, "vorla: Is a directory\n"},
    {"a FIFO", Arg::inScene, "fifo.cpi", true, 100, noFile, "vorla: not a regular file\n"},
    {"not a font file", Arg::inScene, "text.cpi", true, 101, "101:Unsupported format, id0=0x68\n\n",
     ""},
    {"cpx2cpi refuses it", Arg::inScene, "damaged.cpx", true, 101,
     "101:Unsupported format, id0=0x81\n\n", "vorla: cpx2cpi ended with status 1\n"},
    {"control bytes in the id", Arg::inScene, "id.cpi", true, 102,
     "102:Unsupported format, id=\"\\x1b[2J\\x00AB\"\n\n", ""},
    {"two pointers", Arg::inScene, "pointers.cpi", true, 103, "103:Wrong no. of pointers (2)\n\n",
     ""},
    {"no code pages", Arg::inScene, "no_pages.cpi", true, 117, "117:No codepages\n\n", ""},
    {"no display", Arg::name255, "", false, 400, noGraphics, ""},
    {"no display and no file", Arg::none, "", false, 400, noGraphics, ""},
};

class RefusalBeforeGraphics : public StartupFiles,
                              public ::testing::WithParamInterface<RefusalCase> {
  protected:
    std::vector<std::string> args(const RefusalCase& c) const {
        switch (c.arg) {
        case Arg::none:
            return {};
        case Arg::missing:
            return {"/nonexistent"};
        case Arg::name256:
            return {prefix + "x"};
        case Arg::name255:
            return {prefix};
        case Arg::folder:
            return {dir.path.string()};
        case Arg::inScene:
            return {(dir / c.file).string()};
        }
        return {};
    }
};

TEST_P(RefusalBeforeGraphics, EndsWithItsStatusAndLine) {
    const RefusalCase& c = GetParam();
    headless::setDisplayAvailable(c.display);
    // The converter as built, as the installed editor finds it beside itself.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (std::string(VORLA_BIN_DIR) + ":" + path).c_str(), 1);
    testing::internal::CaptureStderr();
    const int status = run(args(c));
    const std::string err = testing::internal::GetCapturedStderr();
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(headless::stdoutText(), c.out);
    EXPECT_EQ(err, c.err);
    EXPECT_FALSE(headless::isOpen());
    if (c.status != 400) {
        EXPECT_EQ(lastError, c.status);
        EXPECT_EQ(fontSet.fih, nullptr);
        EXPECT_EQ(liveAllocations(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, RefusalBeforeGraphics, ::testing::ValuesIn(refusalCases),
                         caseName);

TEST_F(StartupFiles, A255ByteNameIsANameLikeAnyOther) {
    // 255 bytes exactly is a name like any other.
    EXPECT_EQ(run({prefix}), -1);
    EXPECT_EQ(st.fileOpen, 1);
    EXPECT_EQ(std::string(fileName), prefix);
}

} // namespace
