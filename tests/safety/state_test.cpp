// The state folder where others may have been first: XDG_STATE_HOME names a folder that anyone
// may write, and another user made vorla/recovery or vorla/prepared there beforehand, or put a
// link in its place. The recovery copy never goes into a folder of theirs and is never lost;
// vorla-mode keeps and reads prepared code pages only in a folder of the user's alone.
#include "support.h"

#include "app/app.h"
#include "fileio/writer.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/headless.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safety {
namespace {

constexpr uint16_t keySpace = keyCode(scanSpace, ' ');
constexpr uint16_t preparedPage = 100; // the code page holdFontSet numbers first

// The folders every case starts from:
//   shared/          sticky and world-writable, like /tmp: XDG_STATE_HOME
//   home/            the user's (root's) HOME, without .local yet
//   runtime/         the user's XDG_RUNTIME_DIR, 0700, where a case sets it
//   work/font.cpi    the font file the editor has open, in a folder of the user's
//   nobodys/         the other user's own folder, with their.cpi
struct Scene {
    Scratch dir;
    std::string operator()(const std::string& name) const { return (dir / name).string(); }
};

void folder(const Scene& s, const std::string& name, mode_t mode, uid_t owner = 0) {
    ASSERT_EQ(mkdir(s(name).c_str(), 0700), 0) << name;
    ASSERT_EQ(chown(s(name).c_str(), owner, owner), 0);
    ASSERT_EQ(chmod(s(name).c_str(), mode), 0);
}

// Run as the other user: what they would do before the user's editor or vorla-mode runs.
void byNobody(const std::vector<std::string>& command) {
    const Outcome r = runProgram(command[0], {command.begin() + 1, command.end()}, asNobody());
    ASSERT_EQ(r.status, 0) << command[0] << " as nobody: " << r.err;
}

void theirFolders(const Scene& s, const std::string& base) {
    byNobody({"mkdir", "-m", "0755", s(base + "/vorla")});
    byNobody({"mkdir", "-m", "0777", s(base + "/vorla/recovery")});
    byNobody({"mkdir", "-m", "0777", s(base + "/vorla/prepared")});
}

// home/.local/state is open to the other user, who made vorla in it.
void theirHomeState(const Scene& s) {
    fs::create_directories(s("home/.local/state"));
    ASSERT_EQ(chmod(s("home/.local/state").c_str(), 01777), 0);
    theirFolders(s, "home/.local/state");
}

void baseScene(const Scene& s, const std::vector<uint8_t>& font) {
    folder(s, "shared", 01777);
    folder(s, "home", 0755);
    folder(s, "runtime", 0700);
    folder(s, "work", 0755);
    writeBytes(s("work/font.cpi"), font);
    folder(s, "nobodys", 0755, nobody);
    writeBytes(s("nobodys/their.cpi"), font);
    ASSERT_EQ(chown(s("nobodys/their.cpi").c_str(), nobody, nobody), 0);
}

// ---- The recovery copy of an editor ended by SIGTERM with unsaved changes.

struct CopyCase {
    const char* name;
    void (*setup)(const Scene&);
    const char* runtime; // XDG_RUNTIME_DIR, in the scene; nullptr: unset
    const char* where;   // the folder the copy must be in
    const char* passed;  // what the first "not used" line says; nullptr: there is none
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

const CopyCase copyCases[] = {
    {"nothing_planted", [](const Scene&) {}, nullptr, "shared/vorla/recovery", nullptr},
    {"their_recovery_folder_0777", [](const Scene& s) { theirFolders(s, "shared"); }, nullptr,
     "home/.local/state/vorla/recovery", "shared/vorla: owned by another user"},
    {"vorla_a_link_to_their_folder",
     [](const Scene& s) {
         byNobody({"mkdir", "-m", "0777", s("nobodys/recovery")});
         byNobody({"ln", "-s", s("nobodys"), s("shared/vorla")});
     },
     nullptr, "home/.local/state/vorla/recovery", "shared/vorla: a symbolic link"},
    // Where the copy once failed, and the work was lost.
    {"vorla_a_dangling_link",
     [](const Scene& s) {
         byNobody({"ln", "-s", s("nobodys/none"), s("shared/vorla")});
     },
     nullptr, "home/.local/state/vorla/recovery", "shared/vorla: a symbolic link"},
    {"recovery_writable_by_others",
     [](const Scene& s) {
         fs::create_directories(s("shared/vorla/recovery"));
         ASSERT_EQ(chmod(s("shared/vorla/recovery").c_str(), 0777), 0);
     },
     nullptr, "home/.local/state/vorla/recovery", "shared/vorla/recovery: others may write to it"},
    {"home_taken_too_runtime_folder",
     [](const Scene& s) {
         theirFolders(s, "shared");
         theirHomeState(s);
     },
     "runtime", "runtime/vorla-recovery-", "shared/vorla: owned by another user"},
    {"nothing_trusted_beside_the_file",
     [](const Scene& s) {
         theirFolders(s, "shared");
         theirHomeState(s);
     },
     nullptr, "work", "shared/vorla: owned by another user"},
    {"runtime_folder_of_another_user",
     [](const Scene& s) {
         theirFolders(s, "shared");
         theirHomeState(s);
     },
     "nobodys", "work", "shared/vorla: owned by another user"},
};

bool startsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

class StateScene : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(geteuid(), 0u) << "these cases need root (to act as another user)";
        clearFontSet();
        resetShared();
        holdFontSet(1);
        font = savedBytes();
        freeFontSet(6, 0, 0);
    }
    std::vector<uint8_t> font;
};

class RecoveryCopy : public StateScene, public testing::WithParamInterface<CopyCase> {};

TEST_P(RecoveryCopy, GoesToAFolderOfTheUsersAloneOrBesideTheFile) {
    const CopyCase& c = GetParam();
    Scene s;
    baseScene(s, font);
    c.setup(s);
    if (HasFatalFailure()) return;
    const Tree before = snapshot(s.dir.path);
    const std::string file = s("work/font.cpi"), said = s("said"), held = s("held");

    const Outcome r = inChild([&] {
        setenv("XDG_STATE_HOME", s("shared").c_str(), 1);
        setenv("HOME", s("home").c_str(), 1);
        if (c.runtime)
            setenv("XDG_RUNTIME_DIR", s(c.runtime).c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        const int err = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        headless::reset();
        resetShared();
        headless::queueKey(keySpace); // a change that no file has
        headless::queueSignal(SIGTERM);
        std::string arg = file;
        char program[] = "vorla";
        char* argv[] = {program, arg.data(), nullptr};
        try {
            vorlaMain(2, argv);
        } catch (const headless::EndedBySignal& e) {
            // What the copy must hold: the font set as the signal found it.
            return e.signal == SIGTERM && saveFontFileTo(held.c_str()) == 0 ? 0 : 1;
        } catch (...) {
        }
        return 2;
    });
    ASSERT_FALSE(r.hung);
    ASSERT_EQ(r.status, 0) << "not ended by SIGTERM as the editor would be";
    const std::vector<uint8_t> saidBytes = readBytes(said);
    const std::string text(saidBytes.begin(), saidBytes.end());

    // The last line names the copy; a line before it for each folder passed over.
    const bool besideFile = std::string(c.where) == "work";
    const std::string head = besideFile ? "vorla: unsaved changes written beside the file, to "
                                        : "vorla: unsaved changes written to ";
    const std::string tail = besideFile ? ", since no state folder is the user's alone\n" : "\n";
    const std::size_t last = text.empty() ? std::string::npos : text.rfind('\n', text.size() - 2);
    const std::string line = text.substr(last == std::string::npos ? 0 : last + 1);
    ASSERT_TRUE(startsWith(line, head) && line.size() > head.size() + tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
        << text;
    const std::string path = line.substr(head.size(), line.size() - head.size() - tail.size());
    RecordProperty("copy", path);
    EXPECT_TRUE(startsWith(path, s(c.where) + (besideFile ? "/font.cpi.recovered" : "")))
        << path << " is not in " << c.where;
    if (c.passed) {
        EXPECT_TRUE(startsWith(text, "vorla: not used for the copy: " + s(c.passed) + "\n"))
            << text;
    } else {
        EXPECT_EQ(text, line);
    }

    // The copy: the user's, whole, in a folder of the user's alone (beside the file: as a new
    // file there would be).
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_TRUE(readBytes(path) == readBytes(held)) << "the copy is not the font set";
    const std::string in = fs::path(path).parent_path().string();
    ASSERT_EQ(lstat(in.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    if (!besideFile) {
        EXPECT_EQ(st.st_mode & 07777, 0700u) << in;
    }

    // Everything the other user had is as it was, and what is new is the user's own, in
    // folders of the user's.
    fs::remove(held);
    fs::remove(said);
    const Tree afterTree = snapshot(s.dir.path);
    const std::map<std::string, Entry> was(before.begin(), before.end()),
        now(afterTree.begin(), afterTree.end());
    for (const auto& [name, e] : now) {
        const auto old = was.find(name);
        if (old != was.end()) {
            if (e.uid == nobody || old->second.uid == nobody) {
                EXPECT_TRUE(e == old->second) << name << " of the other user changed";
            }
            continue;
        }
        EXPECT_EQ(e.uid, 0u) << name << " appeared, not the user's";
        const std::string parent = fs::path(name).parent_path().string();
        if (now.count(parent)) {
            EXPECT_EQ(now.at(parent).uid, 0u) << name << " appeared in a folder of the other user";
        }
    }
    for (const auto& [name, e] : was)
        if (e.uid == nobody) {
            EXPECT_TRUE(now.count(name)) << name << " of the other user is gone";
        }
}

INSTANTIATE_TEST_SUITE_P(SharedState, RecoveryCopy, testing::ValuesIn(copyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- vorla-mode's prepared code pages.

struct PreparedCase {
    const char* name;
    void (*setup)(const Scene&);
    std::vector<std::string> args; // "$S" stands for the scene
    int status;
    std::string line; // standard error, "$S" for the scene
};
void PrintTo(const PreparedCase& c, std::ostream* os) { *os << c.name; }

std::string expand(std::string text, const Scene& s) {
    for (std::size_t at; (at = text.find("$S")) != std::string::npos;)
        text.replace(at, 2, s.dir.path.string());
    return text;
}

void ownPreparedFolder(const Scene& s) {
    fs::create_directories(s("shared/vorla/prepared"));
    ASSERT_EQ(chmod(s("shared/vorla").c_str(), 0700), 0);
    ASSERT_EQ(chmod(s("shared/vorla/prepared").c_str(), 0700), 0);
}

const std::string sel = "sel=" + std::to_string(preparedPage);
const std::string notSelected =
    "vorla-mode: code page " + std::to_string(preparedPage) + " not selected: ";
const std::string preparedFile = "shared/vorla/prepared/" + std::to_string(preparedPage) + ".cpi";

const PreparedCase preparedCases[] = {
    {"their_folder_with_a_link_to_their_font",
     [](const Scene& s) {
         theirFolders(s, "shared");
         byNobody({"ln", "-s", s("nobodys/their.cpi"), s(preparedFile)});
     },
     {"con:cp", sel},
     1,
     notSelected + "$S/shared/vorla: owned by another user\n"},
    {"a_link_of_theirs_in_the_users_folder",
     [](const Scene& s) {
         ownPreparedFolder(s);
         ASSERT_EQ(symlink(s("nobodys/their.cpi").c_str(), s(preparedFile).c_str()), 0);
         ASSERT_EQ(lchown(s(preparedFile).c_str(), nobody, nobody), 0);
     },
     {"con:cp", sel},
     1,
     notSelected + "$S/" + preparedFile + ": a symbolic link\n"},
    {"a_file_of_theirs_in_the_users_folder",
     [](const Scene& s) {
         ownPreparedFolder(s);
         fs::copy_file(s("nobodys/their.cpi"), s(preparedFile));
         ASSERT_EQ(chown(s(preparedFile).c_str(), nobody, nobody), 0);
     },
     {"con:cp", sel},
     1,
     notSelected + "$S/" + preparedFile + ": owned by another user\n"},
    {"prepare_into_their_folder",
     [](const Scene& s) { theirFolders(s, "shared"); },
     {"con:cp", "prep=((" + std::to_string(preparedPage) + ")", "$S/work/font.cpi)"},
     1,
     "vorla-mode: code page " + std::to_string(preparedPage) +
         " not prepared: $S/shared/vorla: owned by another user\n"},
};

class PreparedCodePage : public StateScene, public testing::WithParamInterface<PreparedCase> {};

TEST_P(PreparedCodePage, OnlyInAFolderOfTheUsersAlone) {
    const PreparedCase& c = GetParam();
    Scene s;
    baseScene(s, font);
    c.setup(s);
    if (HasFatalFailure()) return;
    const Tree before = snapshot(s.dir.path);
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(expand(a, s));
    RunOptions options;
    options.env = {"XDG_STATE_HOME=" + s("shared"), "HOME=" + s("home")};
    const Outcome r = runProgram(builtProgram("vorla-mode"), args, options);
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, expand(c.line, s));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(differences(before, snapshot(s.dir.path)), "");
}

INSTANTIATE_TEST_SUITE_P(SharedState, PreparedCodePage, testing::ValuesIn(preparedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In a state folder that is the user's, a code page prepared is read back: the selection gets
// as far as the console.
TEST_F(StateScene, APreparedCodePageInTheUsersOwnFolderIsRead) {
    Scene s;
    baseScene(s, font);
    RunOptions options;
    options.env = {"XDG_STATE_HOME=" + s("shared"), "HOME=" + s("home")};
    const std::string page = std::to_string(preparedPage);
    Outcome r = runProgram(builtProgram("vorla-mode"),
                           {"con:cp", "prep=((" + page + ")", s("work/font.cpi") + ")"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat(s(preparedFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    r = runProgram(builtProgram("vorla-mode"), {"con:cp", sel}, options);
    EXPECT_EQ(r.err.find("has not been prepared"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(s("shared")), std::string::npos) << r.err;
}

} // namespace
} // namespace safety
