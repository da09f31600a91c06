#include "file_test_util.h"

#include "fileio/loader.h"
#include "fileio/writer.h"
#include "files/replace.h"
#include "test_switches.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const cannotCreate = "200:Cannot create file at this path\n";

// The names in a directory apart from the ones expected: a left-over temporary file shows here.
std::vector<std::string> strays(const std::string& dir, const std::vector<std::string>& expected) {
    std::vector<std::string> out;
    for (const std::string& n : entriesOf(dir))
        if (std::find(expected.begin(), expected.end(), n) == expected.end()) out.push_back(n);
    return out;
}

mode_t modeOf(const std::string& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

using WriterTest = FileTest;

TEST_F(WriterTest, OneFontOfHeight8) {
    buildFontSet(numberedPages({{8}}));
    setFileName(path("one.cpi"));
    ASSERT_EQ(saveFontFile(), 0);
    EXPECT_STREQ(message, "OK");
    const Bytes b = readFile(path("one.cpi"));
    ASSERT_EQ(b.size(), 65u + 2048 + trailerSize);
    EXPECT_EQ(b[59], 8); // the SFH right after the CPIH
    EXPECT_EQ(get16(b, 63), 256u);
    for (int k = 0; k < 2048; k++)
        ASSERT_EQ(b[65 + k], patternByte(0, 8, k)) << k;
    EXPECT_EQ(std::memcmp(&b[65 + 2048], trailerText, trailerSize), 0);
    std::string why;
    EXPECT_TRUE(isCompactWithTrailer(b, &why)) << why;
    EXPECT_TRUE(strays(dir, {"one.cpi"}).empty());
}

TEST_F(WriterTest, LargestSetRoundTrips) {
    buildFontSet(numberedPages(std::vector<std::vector<int>>(16, {8, 16, 14}), 1));
    setFileName(path("big.cpi"));
    ASSERT_EQ(saveFontFile(), 0);
    const Bytes b = readFile(path("big.cpi"));
    std::string why;
    EXPECT_TRUE(isCompactWithTrailer(b, &why)) << why;
    EXPECT_EQ(b.size(), 25u + 16 * (34 + 3 * 6 + 256 * 38) + trailerSize);
    EXPECT_TRUE(sameAsFontSet(readChain(b), &why)) << why;
}

// Saving leaves the font set as it was, so the records in memory still match the file.
TEST_F(WriterTest, ReplacesExistingFileCompletely) {
    setFileName(path("t.cpi"));
    writeFile(path("t.cpi"), Bytes(100000, 0xEE)); // longer than what replaces it
    buildFontSet(numberedPages({{14}, {16, 8}}));
    ASSERT_EQ(saveFontFile(), 0);
    const Bytes b = readFile(path("t.cpi"));
    std::string why;
    EXPECT_TRUE(isCompactWithTrailer(b, &why)) << why;
    EXPECT_TRUE(sameAsFontSet(readChain(b), &why)) << why;
    EXPECT_TRUE(strays(dir, {"t.cpi"}).empty());
}

TEST_F(WriterTest, PathsThatCannotBeCreated) {
    fs::create_directory(path("sub"));
    buildFontSet(numberedPages({{8}}));
    const long live = liveAllocations();
    for (const std::string& name : {path("nodir/x.cpi"), path("sub"), std::string()}) {
        SCOPED_TRACE(name);
        setFileName(name);
        EXPECT_EQ(saveFontFile(), 200);
        EXPECT_STREQ(message, cannotCreate);
        EXPECT_NE(fontSet.fih, nullptr);
        EXPECT_EQ(liveAllocations(), live);
    }
    EXPECT_TRUE(fs::is_directory(path("sub")));
    EXPECT_TRUE(entriesOf(path("sub")).empty());
    EXPECT_TRUE(strays(dir, {"sub"}).empty());
}

// A write that fails part way (here at a file-size limit) must not cost the old file, whether
// the new one is written unnamed or under a temporary name.
TEST_F(WriterTest, FailedWriteKeepsOldFile) {
    const Bytes old = buildFile(FileSpec{});
    writeFile(path("keep.cpi"), old);
    setFileName(path("keep.cpi"));
    buildFontSet(numberedPages(std::vector<std::vector<int>>(6, {8, 14, 16})));

    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            replaceUsesUnnamedFile = unnamed;
            ignoreFileSizeSignal();
            struct rlimit limit = {20000, 20000};
            setrlimit(RLIMIT_FSIZE, &limit);
            const int16_t r = saveFontFile();
            _exit(r == 200 && std::strcmp(message, cannotCreate) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's save did not report 200";
        EXPECT_EQ(readFile(path("keep.cpi")), old);
        EXPECT_TRUE(strays(dir, {"keep.cpi"}).empty());
    }
}

struct ModeCase {
    const char* name;
    int existing; // permission bits of the file replaced; -1: no file yet
    mode_t mask;
    mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class WriterMode : public FileTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WriterMode, PermissionBits) {
    const ModeCase& c = GetParam();
    const std::string target = path("m.cpi");
    if (c.existing >= 0) {
        writeFile(target, Bytes(10, 1));
        ASSERT_EQ(chmod(target.c_str(), mode_t(c.existing)), 0);
    }
    buildFontSet(numberedPages({{8}}));
    setFileName(target);
    // Both ways of writing the new file: unnamed, and under a temporary name.
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        replaceUsesUnnamedFile = unnamed;
        const mode_t before = umask(c.mask);
        const int16_t r = saveFontFile();
        umask(before);
        replaceUsesUnnamedFile = true;
        ASSERT_EQ(r, 0);
        EXPECT_EQ(modeOf(target), c.expected);
        EXPECT_TRUE(strays(dir, {"m.cpi"}).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WriterMode,
    ::testing::Values(ModeCase{"kept0640", 0640, 022, 0640}, ModeCase{"kept0604", 0604, 077, 0604},
                      ModeCase{"kept0755", 0755, 022, 0755}, ModeCase{"new022", -1, 022, 0644},
                      ModeCase{"new027", -1, 027, 0640}, ModeCase{"new000", -1, 0, 0666}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterTest, OwnerKeptWhenAllowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only a privileged user can give a file away";
    const std::string target = path("owned.cpi");
    writeFile(target, Bytes(10, 1));
    ASSERT_EQ(chown(target.c_str(), 4321, 4322), 0);
    buildFontSet(numberedPages({{8}}));
    setFileName(target);
    ASSERT_EQ(saveFontFile(), 0);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_GT(st.st_size, 10);
}

// The link stays a link; the file at its end gets the new contents.
struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // link name in dir, what it says
    const char* target;                                     // file at the end, under dir
    bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class WriterLink : public FileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(WriterLink, FollowsToFinalTarget) {
    const LinkCase& c = GetParam();
    fs::create_directory(path("real"));
    const std::string target = path(c.target);
    if (c.targetExists) {
        writeFile(target, Bytes(10, 1));
        chmod(target.c_str(), 0600);
    }
    for (const auto& [link, to] : c.links) {
        std::string text = to;
        if (text.rfind("ABS:", 0) == 0) text = path(text.substr(4));
        ASSERT_EQ(symlink(text.c_str(), path(link).c_str()), 0);
    }
    buildFontSet(numberedPages({{16}}));
    setFileName(path(c.links.front().first));
    ASSERT_EQ(saveFontFile(), 0);

    for (const auto& [link, to] : c.links)
        EXPECT_TRUE(fs::is_symlink(path(link))) << link;
    const Bytes b = readFile(target);
    std::string why;
    EXPECT_TRUE(isCompactWithTrailer(b, &why)) << why;
    if (c.targetExists) {
        EXPECT_EQ(modeOf(target), 0600u);
    }
    std::vector<std::string> names = {"real"};
    for (const auto& l : c.links)
        names.push_back(l.first);
    if (fs::path(c.target).parent_path().empty()) names.push_back(c.target);
    EXPECT_TRUE(strays(dir, names).empty());
    EXPECT_EQ(entriesOf(path("real")).size(), fs::path(c.target).parent_path().empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Links, WriterLink,
    ::testing::Values(LinkCase{"absolute", {{"l.cpi", "ABS:real/f.cpi"}}, "real/f.cpi", true},
                      LinkCase{"relative", {{"l.cpi", "real/f.cpi"}}, "real/f.cpi", true},
                      LinkCase{"chain",
                               {{"a.cpi", "b.cpi"}, {"b.cpi", "real/../real/f.cpi"}},
                               "real/f.cpi",
                               true},
                      LinkCase{"dangling", {{"l.cpi", "real/new.cpi"}}, "real/new.cpi", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterTest, LinkLoopCannotBeCreated) {
    ASSERT_EQ(symlink("b", path("a").c_str()), 0);
    ASSERT_EQ(symlink("a", path("b").c_str()), 0);
    buildFontSet(numberedPages({{8}}));
    setFileName(path("a"));
    EXPECT_EQ(saveFontFile(), 200);
    EXPECT_STREQ(message, cannotCreate);
    EXPECT_TRUE(strays(dir, {"a", "b"}).empty());
}

} // namespace
