// The state folder where others may have been first: XDG_STATE_HOME names a folder that anyone
// may write, and another user made vorla/recovery or vorla/prepared there beforehand, or put a
// link in its place. The recovery copy never goes into a folder of theirs and is never lost;
// vorla-mode keeps and reads prepared code pages only in a folder of the user's alone.
#include "support.h"

#include "app/app.h"
#include "fileio/recovery.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/keys.h"
#include "test_switches.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
        if (geteuid() != 0) {
            // On the CI machine, which runs as root, a skip would hide that nothing was tried.
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << "these cases need root";
            GTEST_SKIP() << "these cases need root, to act as another user";
        }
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

// ---- The copy beside the file, in a folder where another user races a link at its name.

struct RaceCase {
    const char* name;
    mode_t folderMode;
    std::size_t nameBytes; // the font file's name; 0: f.cpi
    bool unnamed = true;   // the new file unnamed until complete, or under a hidden name
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

const RaceCase raceCases[] = {
    {"open_folder", 0777, 0},
    {"open_folder_250_byte_name", 0777, 250},
    {"sticky_folder", 01777, 0},
    {"sticky_folder_250_byte_name", 01777, 250},
    {"open_folder_without_unnamed_files", 0777, 0, false},
};

constexpr int raceRounds = 150;
constexpr int racedNames = 8; // NAME.recovered and NAME.recovered-2 to -8

// The other user, over and over until the pipe closes: a link to the user's private file at
// each name the copy could take, then removed again.
pid_t startRacer(const std::string& folder, const std::string& stem, const std::string& target,
                 int& stop) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[1]);
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
            setresuid(nobody, nobody, nobody) != 0)
            _exit(126);
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        std::vector<std::string> names{stem};
        for (int n = 2; n <= racedNames; n++)
            names.push_back(stem + "-" + std::to_string(n));
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char byte;
        while (read(fds[0], &byte, 1) < 0 && std::chrono::steady_clock::now() < until) {
            for (const std::string& n : names)
                symlinkat(target.c_str(), dir, n.c_str());
            // Only links go: only this user makes them, and the copy never takes their place.
            for (const std::string& n : names) {
                struct stat st;
                if (fstatat(dir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                    unlinkat(dir, n.c_str(), 0);
            }
        }
        _exit(0);
    }
    close(fds[0]);
    stop = fds[1];
    return pid;
}

class RecoveryRace : public StateScene, public testing::WithParamInterface<RaceCase> {};

TEST_P(RecoveryRace, TheLinkIsNeverFollowedAndTheCopyAlwaysWritten) {
    const RaceCase& c = GetParam();
    Scene s;
    baseScene(s, font);
    // No state folder is the user's: the copy can only go beside the file.
    theirFolders(s, "shared");
    theirHomeState(s);
    if (HasFatalFailure()) return;
    folder(s, "open", c.folderMode);
    folder(s, "private", 0700);
    const std::vector<uint8_t> secret(100, 0x5A);
    writeBytes(s("private/secret"), secret);
    ASSERT_EQ(chmod(s("private/secret").c_str(), 0600), 0);
    // The link is followed only as far as the user may reach: the private file is the user's.
    struct stat was;
    ASSERT_EQ(stat(s("private/secret").c_str(), &was), 0);

    const std::string name = c.nameBytes ? std::string(c.nameBytes - 4, 'n') + ".cpi" : "f.cpi";
    writeBytes(s("open/" + name), font);
    // The copy's name, shortened as the state folder's: 200 bytes before its ending.
    const std::string stem = name.substr(0, 200) + ".recovered";
    holdFontSet(1);
    const std::vector<uint8_t> copyBytes = fontFileBytes();
    const std::string said = s("said");

    int followed = 0, lost = 0, passedOver = 0;
    for (int round = 0; round < raceRounds; round++) {
        int stop = -1;
        const pid_t racer = startRacer(s("open"), stem, s("private/secret"), stop);
        ASSERT_GT(racer, 0);
        const Outcome r = inChild([&] {
            setenv("XDG_STATE_HOME", s("shared").c_str(), 1);
            setenv("HOME", s("home").c_str(), 1);
            unsetenv("XDG_RUNTIME_DIR");
            // Opened from its folder, as a name of 250 bytes has to be.
            if (chdir(s("open").c_str()) != 0) return 3;
            std::snprintf(fileName, nameSize, "%s", name.c_str());
            replaceUsesUnnamedFile = c.unnamed;
            const ::RecoveryCopy copy = writeRecoveryCopy();
            std::ofstream(said) << copy.written << copy.beside << copy.path;
            return 0;
        });
        close(stop);
        int status = 0;
        waitpid(racer, &status, 0);
        ASSERT_FALSE(r.hung);
        ASSERT_EQ(r.status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the racer could not run";

        std::ifstream in(said);
        const std::string line{std::istreambuf_iterator<char>(in), {}};
        struct stat now;
        ASSERT_EQ(stat(s("private/secret").c_str(), &now), 0);
        if (readBytes(s("private/secret")) != secret || now.st_ino != was.st_ino) {
            followed++;
            writeBytes(s("private/secret"), secret);
            ASSERT_EQ(stat(s("private/secret").c_str(), &was), 0);
        }
        const std::string path = line.size() > 2 ? line.substr(2) : "";
        const std::string file = path.substr(0, stem.size());
        const std::string count = path.substr(std::min(path.size(), stem.size()));
        struct stat st;
        const bool freeName =
            file == stem &&
            (count.empty() || (count.size() >= 2 && count[0] == '-' &&
                               count.find_first_not_of("0123456789", 1) == std::string::npos));
        if (line.rfind("11", 0) != 0 || !freeName || lstat(s("open/" + path).c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != 0 || readBytes(s("open/" + path)) != copyBytes) {
            lost++;
            ADD_FAILURE() << "round " << round << ": the copy is not the user's file under a "
                          << "free name: written, beside, path: " << line.substr(0, 120);
        }
        passedOver += !count.empty();
        // What the round left goes, the font file apart.
        for (const auto& e : fs::directory_iterator(s("open")))
            if (e.path().filename() != name) fs::remove(e.path());
    }
    freeFontSet(6, 0, 0);
    EXPECT_EQ(followed, 0) << "the user's private file was written through the other user's link";
    EXPECT_EQ(lost, 0);
    // The race was run: some rounds found the first name taken.
    RecordProperty("rounds_passing_over_a_name", passedOver);
    EXPECT_GT(passedOver, 0);
}

INSTANTIATE_TEST_SUITE_P(BesideTheFile, RecoveryRace, testing::ValuesIn(raceCases),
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
