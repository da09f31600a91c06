// The compressed path, with a stand-in converter first on PATH.
#include "file_test_util.h"

#include "fileio/loader.h"

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unset variable reads as an empty string here. Where the two must be told apart, std::getenv
// itself has to be asked, as SetUp does for TMPDIR.
std::string getEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Runs the loader against a shell script in place of cpx2cpi. bin goes first on PATH, so the
// script found there wins over an installed converter, and TMPDIR names tmp, so whatever a load
// leaves behind shows as an entry of tmp. The script's own records go beside tmp, never into it,
// or they would count as leftovers.
class CompressedTest : public FileTest {
  protected:
    std::string bin, tmp, oldPath, oldTmp;
    // Tells an unset TMPDIR from an empty one, which oldTmp holds alike; TearDown must unset the
    // first and set the second.
    bool hadTmp = false;
    // What the converter copies to its output.
    const Bytes plain = buildFile(FileSpec{{CpSpec{}, CpSpec{850, {{16, 8, 256}}}}});

    void SetUp() override {
        FileTest::SetUp();
        bin = path("bin");
        tmp = path("tmp");
        fs::create_directory(bin);
        fs::create_directory(tmp);
        oldPath = getEnv("PATH");
        hadTmp = std::getenv("TMPDIR") != nullptr;
        oldTmp = getEnv("TMPDIR");
        // The old PATH stays behind bin because the scripts themselves need cp and sleep.
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        writeFile(path("out.cpi"), plain);
        prepare("packed.cpx", Bytes{0x81, 0xFC, 'F', 'O', 'N', 'T', ' ', ' ', ' ', 0});
    }
    // The environment belongs to the whole process, so it is put back before the next test reads
    // it in SetUp.
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        if (hadTmp)
            setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        FileTest::TearDown();
    }
    // The stand-in records its arguments (one per line, after their count), runs body, exits.
    void converter(const std::string& body, int status) {
        const std::string script = bin + "/cpx2cpi";
        std::ofstream out(script);
        // The arguments are recorded before body runs, so they are there even if body fails.
        // printf repeats its format for each argument: a call with three gives four lines, "3" and
        // then the arguments. The last line sets the exit status whatever body returned.
        out << "#!/bin/sh\n"
            << "printf '%s\\n' \"$#\" \"$@\" > '" << path("args") << "'\n"
            << body << "\n"
            << "exit " << status << "\n";
        // Closing writes out the buffered text; the script must be complete on disk before a load
        // runs it.
        out.close();
        chmod(script.c_str(), 0755);
    }
    // $2 is the output path. The extra .part file beside it makes the checks for an empty tmp
    // stricter: deleting the expected output alone would leave the folder and this file.
    void copyingConverter(const std::string& from, int status) {
        converter("cp '" + from + "' \"$2\" && echo junk > \"$2.part\"", status);
    }
    std::vector<std::string> args() {
        std::ifstream in(path("args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(CompressedTest, ConvertedFileLoadsAndLeavesNothing) {
    copyingConverter(path("out.cpi"), 0);
    ASSERT_EQ(loadFontFile(), 0) << message;
    EXPECT_STREQ(message, "OK");
    EXPECT_STREQ(messageReason, "");
    std::string why;
    EXPECT_TRUE(sameAsFontSet(readChain(plain), &why)) << why;

    const std::vector<std::string> a = args();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0], "3");
    EXPECT_EQ(a[1], fileName);
    // The output lies in a folder of its own one level below TMPDIR, hence the parent's parent is
    // compared with tmp.
    const fs::path output(a[2]);
    EXPECT_EQ(output.filename(), "tempcpi");
    EXPECT_EQ(output.parent_path().parent_path(), fs::path(tmp));
    EXPECT_EQ(a[3], "q");
    EXPECT_TRUE(entriesOf(tmp).empty());
    // A relative path: nothing may be written to the current directory either.
    EXPECT_FALSE(fs::exists("tempcpi"));
}

TEST_F(CompressedTest, FailingConverter) {
    for (int status : {1, 2, 3, 4, 77}) {
        SCOPED_TRACE(status);
        // The script writes a complete, loadable output before it fails, so the exit status alone
        // must cause the refusal.
        copyingConverter(path("out.cpi"), status);
        EXPECT_EQ(loadFontFile(), 101);
        EXPECT_STREQ(message, "101:Unsupported format, id0=0x81\n");
        EXPECT_EQ(messageReason, "cpx2cpi ended with status " + std::to_string(status));
        EXPECT_TRUE(fontSetEmpty());
        EXPECT_EQ(liveAllocations(), 0);
        EXPECT_TRUE(entriesOf(tmp).empty());
    }
}

TEST_F(CompressedTest, ConverterSucceedsWithoutOutput) {
    // The shell's ":" does nothing, so the status is 0 but the output is missing; the reason then
    // comes from opening it.
    converter(":", 0);
    EXPECT_EQ(loadFontFile(), 101);
    EXPECT_STREQ(message, "101:Unsupported format, id0=0x81\n");
    EXPECT_STREQ(messageReason, "cpx2cpi's output: No such file or directory");
    EXPECT_TRUE(entriesOf(tmp).empty());
}

TEST_F(CompressedTest, ConverterCannotBeStarted) {
    setenv("PATH", bin.c_str(), 1); // empty: no converter anywhere
    EXPECT_EQ(loadFontFile(), 101);
    EXPECT_STREQ(message, "101:Unsupported format, id0=0x81\n");
    EXPECT_STREQ(messageReason, "cpx2cpi cannot be run");
    EXPECT_TRUE(fontSetEmpty());
    EXPECT_TRUE(entriesOf(tmp).empty());

    // Now the name is found on PATH but has no execute permission, which must give the same reason
    // as no file at all.
    copyingConverter(path("out.cpi"), 0);
    chmod((bin + "/cpx2cpi").c_str(), 0644);
    EXPECT_EQ(loadFontFile(), 101);
    EXPECT_STREQ(message, "101:Unsupported format, id0=0x81\n");
    EXPECT_STREQ(messageReason, "cpx2cpi cannot be run");
    EXPECT_TRUE(entriesOf(tmp).empty());
}

// A TMPDIR that cannot hold the private folder is passed over for /tmp.
TEST_F(CompressedTest, UnusableTmpdirFallsBackToTmp) {
    writeFile(path("plain-file"), plain);
    for (const std::string& tmpdir : {path("absent"), path("plain-file"), std::string()}) {
        SCOPED_TRACE(tmpdir);
        copyingConverter(path("out.cpi"), 0);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        ASSERT_EQ(loadFontFile(), 0) << message;
        const std::vector<std::string> a = args();
        ASSERT_EQ(a.size(), 4u);
        // The recorded output path is the only way to learn the folder's name, since /tmp is
        // shared and cannot be expected to be empty.
        const fs::path folder = fs::path(a[2]).parent_path();
        EXPECT_EQ(folder.parent_path(), fs::path("/tmp"));
        EXPECT_FALSE(fs::exists(folder)) << "the private folder was left behind";
        EXPECT_FALSE(fs::exists(path("absent")));
        freeFontSet(freeEverything, 0, 0);
    }
}

// The editor's own signal handling calls removeConverterFolder while a converter may be
// running: the folder goes at once, from inside the handler, and the load is refused whole.
TEST_F(CompressedTest, ConverterFolderGoesWhenRemovedFromASignalHandler) {
    removeConverterFolder(); // no folder yet: nothing to do
    converter("kill -USR1 $PPID; sleep 0.5; "
              "if [ -d \"${2%/*}\" ]; then echo there; else echo gone; fi > '" +
                  path("seen") + "'; cp '" + path("out.cpi") + "' \"$2\"",
              0);
    // Zeroed flags mean no SA_RESTART, so the signal can cut short a system call the loader is
    // blocked in.
    struct sigaction handler {
    }, previous{};
    handler.sa_handler = [](int) { removeConverterFolder(); };
    sigaction(SIGUSR1, &handler, &previous);
    const int16_t r = loadFontFile();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(r, 101);
    EXPECT_STREQ(message, "101:Unsupported format, id0=0x81\n");
    std::ifstream seen(path("seen"));
    std::string word;
    seen >> word;
    EXPECT_EQ(word, "gone");
    EXPECT_TRUE(entriesOf(tmp).empty());
    EXPECT_TRUE(fontSetEmpty());
    EXPECT_EQ(liveAllocations(), 0);
}

// The output is read like any plain file, with its own refusals, and is never converted again.
TEST_F(CompressedTest, OutputIsCheckedLikeAPlainFile) {
    struct Case {
        FileSpec layout;
        int16_t code;
        const char* text;
    };
    FileSpec packed, badSize;
    packed.id0 = 0x81;
    // The escape ends at the O, which is no hex digit, leaving the seven bytes buildFile copies.
    packed.id = "\xFCONT   ";
    // 0x1E is 30, where a sound record has 28.
    badSize.cps[0].cpehSize = 0x1E;
    FileSpec odd;
    odd.id0 = 0x3C;
    for (const Case& c : {Case{packed, 101, "101:Unsupported format, id0=0x81\n"},
                          Case{odd, 101, "101:Unsupported format, id0=0x3c\n"},
                          Case{badSize, 106, "106:Wrong CPEH[0] size (0x1e)\n"}}) {
        SCOPED_TRACE(c.text);
        writeFile(path("out.cpi"), buildFile(c.layout));
        copyingConverter(path("out.cpi"), 0);
        EXPECT_EQ(loadFontFile(), c.code);
        EXPECT_STREQ(message, c.text);
        EXPECT_TRUE(fontSetEmpty());
        EXPECT_EQ(liveAllocations(), 0);
        EXPECT_TRUE(entriesOf(tmp).empty());
    }
}

// The first header is released before the converter runs; the second one can fail too.
TEST_F(CompressedTest, NoMemoryForSecondHeader) {
    copyingConverter(path("out.cpi"), 0);
    // Allocation 1 is the header of packed.cpx and allocation 2 that of the converter's output.
    failAllocationAt(2);
    EXPECT_EQ(loadFontFile(), 116);
    EXPECT_STREQ(message, "116:Not enough memory for FFH\n");
    EXPECT_TRUE(fontSetEmpty());
    EXPECT_EQ(liveAllocations(), 0);
    EXPECT_TRUE(entriesOf(tmp).empty());
}

// No shell ever sees the name: it reaches the converter as one argument, and nothing in it runs.
TEST_F(CompressedTest, NameReachesConverterUnchanged) {
    copyingConverter(path("out.cpi"), 0);
    const std::string name = "a b \"c\" 'd' $(touch pwned) `touch pwned2`; touch pwned3 &.cpx";
    prepare(name, Bytes{0x81, 0xFC});
    const std::string before = fs::current_path();
    // A touch run by a shell would create its file in the current directory, so that is made the
    // scratch directory, where the loop below looks.
    fs::current_path(dir);
    const int16_t r = loadFontFile();
    // Restored before the first ASSERT, which would return and leave later tests in this
    // directory.
    fs::current_path(before);
    ASSERT_EQ(r, 0) << message;
    const std::vector<std::string> a = args();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0], "3");
    EXPECT_EQ(a[1], path(name));
    for (const char* p : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(fs::exists(path(p))) << p;
        EXPECT_FALSE(fs::exists(path("bin/") + p)) << p;
    }
}

// With the real converter, when it was built: a compressed fixture gives the plain one's glyphs.
TEST_F(CompressedTest, RealConverterOnFixture) {
    const std::string real = std::string(VORLA_BIN_DIR) + "/cpx2cpi";
    if (access(real.c_str(), X_OK) != 0) GTEST_SKIP() << real << " is not built";
    setenv("PATH", (std::string(VORLA_BIN_DIR) + ":" + oldPath).c_str(), 1);
    for (const char* name : {"EGA.CPX", "EGA2KOI.CPX"}) {
        SCOPED_TRACE(name);
        const std::string base = std::string(VORLA_FIXTURES) + "/" + name;
        setFileName(base);
        ASSERT_EQ(loadFontFile(), 0) << message;
        std::string why;
        // Swaps the four-character extension: "EGA.CPX" is compared with "EGA.CPI".
        const std::string plainName = base.substr(0, base.size() - 4) + ".CPI";
        EXPECT_TRUE(sameAsFontSet(readChain(readFile(plainName)), &why)) << why;
        freeFontSet(freeEverything, 0, 0);
        EXPECT_TRUE(entriesOf(tmp).empty());
    }
}

} // namespace
