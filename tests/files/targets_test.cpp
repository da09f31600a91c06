// Every kind of target a save can meet, for the editor's save and the converter's OUTPUT alike:
// the result, and the state of every file afterwards.
#include "support.h"

#include "cpx_test_util.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/shared.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace safety {
namespace {

const char* const cannotCreate = "200:Cannot create file at this path\n";

// The folders every case starts from:
//   home/            the user's own (root's); in.cpx is the converter's input
//   home/real/f.cpi  a file of the user's, 0640
//   sticky/          sticky and world-writable, owned by root, like /tmp
//   private/victim   root's, in a folder only root may write
//   nobodys/         the unprivileged user's own folder
//   nobodysShared/   sticky and world-writable, owned by the unprivileged user
struct Scene {
    Scratch dir;
    std::string operator()(const std::string& name) const { return (dir / name).string(); }
};

void makeFolder(const Scene& s, const std::string& name, mode_t mode, uid_t owner = 0) {
    ASSERT_EQ(mkdir(s(name).c_str(), 0700), 0) << name;
    ASSERT_EQ(chown(s(name).c_str(), owner, owner), 0);
    ASSERT_EQ(chmod(s(name).c_str(), mode), 0);
}

void makeFile(const Scene& s, const std::string& name, mode_t mode, uid_t owner = 0) {
    writeBytes(s(name), std::vector<uint8_t>(1000, uint8_t(name.size())));
    ASSERT_EQ(chown(s(name).c_str(), owner, owner), 0);
    ASSERT_EQ(chmod(s(name).c_str(), mode), 0);
}

// A link made by the unprivileged user, as someone sharing the machine would plant it.
void plant(const Scene& s, const std::string& name, const std::string& text) {
    const Outcome r = runProgram("ln", {"-s", text, s(name)}, asNobody());
    ASSERT_EQ(r.status, 0) << "setpriv could not plant " << name << ": " << r.err;
    struct stat st;
    ASSERT_EQ(lstat(s(name).c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, nobody);
}

void own(const Scene& s, const std::string& name, const std::string& text) {
    ASSERT_EQ(symlink(text.c_str(), s(name).c_str()), 0) << name;
}

void baseScene(const Scene& s) {
    makeFolder(s, "home", 0755);
    makeFolder(s, "home/real", 0755);
    makeFile(s, "home/real/f.cpi", 0640);
    makeFolder(s, "sticky", 01777);
    makeFolder(s, "private", 0755);
    makeFile(s, "private/victim", 0644);
    makeFolder(s, "nobodys", 0755, nobody);
    makeFolder(s, "nobodysShared", 01777, nobody);
}

struct TargetCase {
    const char* name;
    void (*setup)(const Scene&);
    const char* output;   // what the program is told to write
    const char* replaced; // the file that gets the new bytes; nullptr: refused
    const char* reason;   // why, as both programs tell it when they refuse
    bool asNobody = false;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

const TargetCase cases[] = {
    {"regular_0600", [](const Scene& s) { makeFile(s, "home/t.cpi", 0600); }, "home/t.cpi",
     "home/t.cpi", nullptr},
    {"new_file", [](const Scene&) {}, "home/new.cpi", "home/new.cpi", nullptr},
    {"own_link", [](const Scene& s) { own(s, "home/l.cpi", "real/f.cpi"); }, "home/l.cpi",
     "home/real/f.cpi", nullptr},
    {"own_link_in_shared_folder",
     [](const Scene& s) { own(s, "sticky/mine.cpi", s("home/real/f.cpi")); }, "sticky/mine.cpi",
     "home/real/f.cpi", nullptr},
    {"planted_link", [](const Scene& s) { plant(s, "sticky/evil.cpi", s("private/victim")); },
     "sticky/evil.cpi", nullptr, "a link of another user in a shared folder"},
    {"own_link_to_planted_link",
     [](const Scene& s) {
         plant(s, "sticky/evil.cpi", s("private/victim"));
         own(s, "home/a.cpi", "../sticky/evil.cpi");
     },
     "home/a.cpi", nullptr, "a link of another user in a shared folder"},
    {"planted_link_as_folder", [](const Scene& s) { plant(s, "sticky/evil", s("private")); },
     "sticky/evil/victim", nullptr, "a link of another user in a shared folder"},
    // The folder's owner could replace anything in it anyway: the kernel's rule follows theirs.
    {"link_of_the_shared_folders_owner",
     [](const Scene& s) { plant(s, "nobodysShared/l.cpi", s("home/real/f.cpi")); },
     "nobodysShared/l.cpi", "home/real/f.cpi", nullptr},
    {"fifo", [](const Scene& s) { ASSERT_EQ(mkfifo(s("home/fifo").c_str(), 0644), 0); },
     "home/fifo", nullptr, "not a regular file"},
    {"own_link_to_fifo",
     [](const Scene& s) {
         ASSERT_EQ(mkfifo(s("home/fifo").c_str(), 0644), 0);
         own(s, "home/l", "fifo");
     },
     "home/l", nullptr, "not a regular file"},
    {"copy_of_dev_null",
     [](const Scene& s) {
         ASSERT_EQ(mknod(s("home/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0)
             << "mknod needs root";
     },
     "home/null", nullptr, "not a regular file"},
    {"directory", [](const Scene& s) { makeFolder(s, "home/dir", 0755); }, "home/dir", nullptr,
     "not a regular file"},
    {"read_only_as_unprivileged_user",
     [](const Scene& s) { makeFile(s, "nobodys/ro.cpi", 0444, nobody); }, "nobodys/ro.cpi", nullptr,
     "Permission denied", true},
    {"read_only_as_root", [](const Scene& s) { makeFile(s, "home/ro.cpi", 0444); }, "home/ro.cpi",
     "home/ro.cpi", nullptr},
    {"missing_folder", [](const Scene&) {}, "home/none/x.cpi", nullptr,
     "No such file or directory"},
};

enum class Program { editor, converter };
void PrintTo(Program p, std::ostream* os) {
    *os << (p == Program::editor ? "editor" : "converter");
}

class Targets : public testing::TestWithParam<std::tuple<TargetCase, Program>> {
  protected:
    void SetUp() override {
        // Files of another user, device nodes and a second user need root; without it this
        // table shows nothing, so it fails rather than skips.
        ASSERT_EQ(geteuid(), 0u) << "these cases need root (to act as another user)";
        clearFontSet();
        resetShared();
        holdFontSet(2);
        fresh = savedBytes();
    }
    void TearDown() override { freeFontSet(freeEverything, 0, 0); }
    std::vector<uint8_t> fresh; // what every save writes
};

TEST_P(Targets, ResultAndEveryFileAfterwards) {
    const auto& [c, program] = GetParam();
    Scene s;
    baseScene(s);
    cpxtest::writeFile(s("home/in.cpx"), cpxtest::pack(fresh));
    chmod(s("home/in.cpx").c_str(), 0644);
    c.setup(s);
    if (HasFatalFailure()) return;
    const Tree before = snapshot(s.dir.path);
    const std::string output = s(c.output);

    bool written = false;
    if (program == Program::editor) {
        const Outcome r = inChild(
            [&] {
                std::snprintf(fileName, nameSize, "%s", output.c_str());
                const int16_t result = saveFontFile();
                const std::string why = messageReason;
                if (result == 0 && std::strcmp(message, "OK") == 0 && why.empty()) return 0;
                if (result != 200 || std::strcmp(message, cannotCreate) != 0) return 2;
                return c.reason && why == c.reason ? 1 : 3;
            },
            c.asNobody);
        ASSERT_FALSE(r.hung);
        ASSERT_NE(r.status, 3) << "refused without the reason \"" << c.reason << '"';
        ASSERT_TRUE(r.status == 0 || r.status == 1)
            << "status " << r.status << ", signal " << r.signal;
        written = r.status == 0;
    } else {
        const Outcome r =
            runProgram(builtProgram("cpx2cpi"), {s("home/in.cpx"), output}, asNobody(c.asNobody));
        ASSERT_FALSE(r.hung);
        ASSERT_TRUE(r.status == 0 || r.status == 3) << r.status << " " << r.err;
        written = r.status == 0;
        if (c.reason) {
            EXPECT_NE(r.err.find(std::string(": ") + c.reason), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(written, c.replaced != nullptr);

    const Tree after = snapshot(s.dir.path);
    if (!c.replaced) {
        EXPECT_EQ(differences(before, after), "");
        return;
    }
    EXPECT_EQ(differences(before, after, {c.replaced}), "");
    const std::map<std::string, Entry> was(before.begin(), before.end()),
        is(after.begin(), after.end());
    ASSERT_TRUE(is.count(c.replaced));
    const Entry& e = is.at(c.replaced);
    EXPECT_TRUE(S_ISREG(e.mode));
    EXPECT_TRUE(e.bytes == fresh) << "the file does not hold what was saved";
    if (was.count(c.replaced)) {
        const Entry& old = was.at(c.replaced);
        EXPECT_EQ(e.mode, old.mode);
        EXPECT_EQ(e.uid, old.uid);
        EXPECT_EQ(e.gid, old.gid);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(e.mode & 07777, 0666 & ~mask);
    }
}

INSTANTIATE_TEST_SUITE_P(Save, Targets,
                         testing::Combine(testing::ValuesIn(cases),
                                          testing::Values(Program::editor, Program::converter)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Program::editor ? "_editor"
                                                                                : "_converter");
                         });

} // namespace
} // namespace safety
