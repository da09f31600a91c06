// Under a file-size limit (ulimit -f) a save fails like any other write: the program goes on and
// reports it, the old file stays as it was and no temporary file is left. The limit comes with
// SIGXFSZ at its default, as from a shell, so each program must ignore the signal itself. A
// full disk and a read-only file system are refused alike, each with its reason.
#include "support.h"

#include "app/app.h"
#include "cpx_test_util.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "test_switches.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <sched.h>
#include <sys/mount.h>

namespace safety {
namespace {

constexpr long limit = 4000; // bytes; every file written here is larger
constexpr uint16_t keyF2 = 0x3C00, keyF10 = 0x4400;

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir))
        v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
}

class FileSizeLimit : public testing::Test {
  protected:
    Scratch dir;
    std::vector<uint8_t> old;
    void SetUp() override {
        clearFontSet();
        resetShared();
        holdFontSet(1);
        old = savedBytes();
        ASSERT_GT(old.size(), std::size_t(limit));
        freeFontSet(freeEverything, 0, 0);
    }
};

// The program itself, from its start: vorla FILE, then F2 with the same name, "n" after the
// refusal, and F10.
TEST_F(FileSizeLimit, TheEditorReports200AndGoesOn) {
    const std::string file = (dir / "font.cpi").string();
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed new file" : "named temporary file");
        writeBytes(file, old);
        const Outcome r = inChild(
            [&] {
                replaceUsesUnnamedFile = unnamed;
                headless::reset();
                resetShared();
                headless::queueKey(keyF2);
                headless::queueText(file + "\nn");
                headless::queueKey(keyF10);
                std::string arg = file;
                char program[] = "vorla";
                char* argv[] = {program, arg.data(), nullptr};
                try {
                    vorlaMain(2, argv);
                } catch (const headless::Exit& e) {
                    const bool shown =
                        headless::consoleText() == "200:Cannot create file at this path\n" &&
                        std::string(messageReason) == "File too large";
                    return e.status == 0 && shown && lastError == 200 ? 0 : 1;
                } catch (const headless::ScriptEnd&) {
                    return 2;
                }
                return 3;
            },
            false, limit);
        ASSERT_FALSE(r.hung);
        EXPECT_EQ(r.signal, 0) << "the editor was ended by signal " << r.signal;
        EXPECT_EQ(r.status, 0) << "no 200 with its reason shown, or not ended by F10";
        EXPECT_TRUE(readBytes(file) == old);
        EXPECT_EQ(names(dir.path), std::vector<std::string>{"font.cpi"});
    }
}

// A full disk and a read-only file system refuse a save the same way, each telling its reason,
// the old file as it was and nothing left beside it. Each case mounts a small file system of
// its own in a mount namespace of its own, which goes with the child that made it.
struct FileSystemCase {
    const char* name;
    bool readOnly; // else full
    bool oldFile;  // a file to be replaced, else a new name
    const char* reason;
};
void PrintTo(const FileSystemCase& c, std::ostream* os) { *os << c.name; }

class FileSystems : public FileSizeLimit, public testing::WithParamInterface<FileSystemCase> {};

constexpr int noMount = 10;

TEST_P(FileSystems, RefuseTheSaveWithTheirReason) {
    const FileSystemCase& c = GetParam();
    const fs::path mounted = dir / "fs";
    fs::create_directory(mounted);
    cpxtest::writeFile(dir / "in.cpx", cpxtest::pack(old));
    const std::vector<uint8_t> oldBytes = {1, 2, 3};
    const std::string target = (mounted / "font.cpi").string();
    const Outcome r = inChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
            mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            return noMount;
        if (c.oldFile) writeBytes(target, oldBytes);
        if (c.readOnly) {
            if (mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return noMount;
        } else {
            std::FILE* filler = std::fopen((mounted / "filler").c_str(), "wb");
            if (!filler) return 1;
            const std::vector<char> block(4096, 'x');
            while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
            }
            std::fclose(filler);
        }
        const std::vector<std::string> before = names(mounted);

        holdFontSet(1);
        std::snprintf(fileName, nameSize, "%s", target.c_str());
        if (saveFontFile() != 200 ||
            std::string(message) != "200:Cannot create file at this path\n")
            return 2;
        if (std::string(messageReason) != c.reason) return 3;
        const Outcome converter =
            runProgram(builtProgram("cpx2cpi"), {(dir / "in.cpx").string(), target});
        if (converter.status != 3 ||
            converter.err.find(std::string(": ") + c.reason) == std::string::npos)
            return 4;
        if (names(mounted) != before) return 5;
        if (c.oldFile && readBytes(target) != oldBytes) return 6;
        return 0;
    });
    if (r.status == noMount) {
        // On the CI machine a skip would hide that these reasons were never checked.
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << "no mount namespace of its own can be made";
        GTEST_SKIP() << "no mount namespace of its own can be made here";
    }
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.status, 0) << "1 no filler, 2 not 200, 3 not the reason \"" << c.reason
                           << "\", 4 the converter did not say it, 5 a file left or gone, 6 the "
                              "old file changed";
}

INSTANTIATE_TEST_SUITE_P(
    Refusing, FileSystems,
    testing::Values(FileSystemCase{"full_new_name", false, false, "No space left on device"},
                    FileSystemCase{"full_old_file", false, true, "No space left on device"},
                    FileSystemCase{"read_only_new_name", true, false, "Read-only file system"},
                    FileSystemCase{"read_only_old_file", true, true, "Read-only file system"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSizeLimit, TheConverterEndsWith3) {
    const std::vector<uint8_t> plain = old;
    cpxtest::writeFile(dir / "in.cpx", cpxtest::pack(plain));
    writeBytes(dir / "out.cpi", {1, 2, 3});
    const Outcome r =
        runProgram(builtProgram("cpx2cpi"), {(dir / "in.cpx").string(), (dir / "out.cpi").string()},
                   underFileSizeLimit(limit));
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dir / "out.cpi"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(names(dir.path), (std::vector<std::string>{"in.cpx", "out.cpi"}));
}

TEST_F(FileSizeLimit, PreparingACodePageEndsWith1) {
    writeBytes(dir / "in.cpi", old);
    const fs::path prepared = dir / "state/vorla/prepared";
    fs::create_directories(prepared);
    writeBytes(prepared / "100.cpi", {7});
    const Outcome r = runProgram(
        builtProgram("vorla-mode"), {"con:cp", "prep=((100)", (dir / "in.cpi").string() + ")"},
        underFileSizeLimit(limit, {"XDG_STATE_HOME=" + (dir / "state").string()}));
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(prepared / "100.cpi"), std::vector<uint8_t>{7});
    EXPECT_EQ(names(prepared), std::vector<std::string>{"100.cpi"});
}

} // namespace
} // namespace safety
