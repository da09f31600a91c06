// The note of a console's modes: its text read back only when it is one whole note, and read
// only from a folder and a file of the user's alone, whatever another user put in their place.
#include "support.h"

#include "files/console_note.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safety {
namespace {

// A terminal no one on the test machine has the editor on: the note's place under /run/user
// is looked in too.
constexpr int terminal = 63;

ConsoleModes someModes(int number = terminal) {
    ConsoleModes m;
    m.terminal = number;
    m.keyboard = K_XLATE;
    m.switching.mode = VT_AUTO;
    m.switching.relsig = 10;
    m.settings.c_iflag = ICRNL | IXOFF;
    m.settings.c_oflag = OPOST;
    m.settings.c_cflag = CS8 | CREAD | B9600;
    m.settings.c_lflag = ICANON | ECHO | 0x80000000u;
    m.settings.c_line = 0;
    for (int i = 0; i < NCCS; i++)
        m.settings.c_cc[i] = static_cast<cc_t>(i * 7);
    m.settings.c_cc[VERASE] = 255;
    return m;
}

void expectSame(const ConsoleModes& a, const ConsoleModes& b) {
    EXPECT_EQ(a.terminal, b.terminal);
    EXPECT_EQ(a.keyboard, b.keyboard);
    EXPECT_EQ(a.switching.mode, b.switching.mode);
    EXPECT_EQ(a.switching.relsig, b.switching.relsig);
    EXPECT_EQ(a.settings.c_iflag, b.settings.c_iflag);
    EXPECT_EQ(a.settings.c_oflag, b.settings.c_oflag);
    EXPECT_EQ(a.settings.c_cflag, b.settings.c_cflag);
    EXPECT_EQ(a.settings.c_lflag, b.settings.c_lflag);
    for (int i = 0; i < NCCS; i++)
        EXPECT_EQ(a.settings.c_cc[i], b.settings.c_cc[i]) << "character " << i;
}

// ---- The text.

TEST(ConsoleNoteText, ReadsBackWhatWasWritten) {
    const ConsoleModes m = someModes();
    ConsoleModes read;
    ASSERT_TRUE(readConsoleNoteText(consoleNoteText(m), read)) << consoleNoteText(m);
    expectSame(read, m);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return "(" + from + " not in the note)";
    return text.replace(at, from.size(), to);
}

std::string characters(int count) {
    std::string line = "characters";
    for (int i = 0; i < count; i++)
        line += " 1";
    return line + "\n";
}

TEST(ConsoleNoteText, RefusesAnythingButOneWholeNote) {
    ConsoleModes m = someModes(5);
    m.keyboard = 3;
    const std::string good = consoleNoteText(m);
    const std::string cc = good.substr(good.find("characters"));
    const std::map<std::string, std::string> bad = {
        {"empty", ""},
        {"another heading", replaced(good, "modes 1", "modes 2")},
        {"cut short", good.substr(0, good.size() - 1)},
        {"cut in a line", good.substr(0, good.find("keyboard") + 5)},
        {"a line more", good + "terminal 5\n"},
        {"lines swapped", replaced(good, "terminal 5\nkeyboard 3", "keyboard 3\nterminal 5")},
        {"terminal 0", replaced(good, "terminal 5", "terminal 0")},
        {"terminal 64", replaced(good, "terminal 5", "terminal 64")},
        {"keyboard 256", replaced(good, "keyboard 3", "keyboard 256")},
        {"keyboard -1", replaced(good, "keyboard 3", "keyboard -1")},
        {"keyboard +3", replaced(good, "keyboard 3", "keyboard +3")},
        {"keyboard in hex", replaced(good, "keyboard 3", "keyboard 0x3")},
        {"keyboard far too large",
         replaced(good, "keyboard 3", "keyboard 1" + std::string(30, '0'))},
        {"keyboard without a number", replaced(good, "keyboard 3", "keyboard")},
        {"two numbers for one", replaced(good, "keyboard 3", "keyboard 3 3")},
        {"two blanks", replaced(good, "keyboard 3", "keyboard  3")},
        {"a blank at the end", replaced(good, "keyboard 3", "keyboard 3 ")},
        {"a carriage return", replaced(good, "keyboard 3\n", "keyboard 3\r\n")},
        {"switching mode 256", replaced(good, "switching 0", "switching 256")},
        {"a flag beyond 32 bits", replaced(good, "settings ", "settings 4294967296")},
        {"line discipline 256", replaced(good, " 0\ncharacters", " 256\ncharacters")},
        {"a character 256", replaced(good, "characters 0", "characters 256")},
        {"a character short", replaced(good, cc, characters(NCCS - 1))},
        {"a character more", replaced(good, cc, characters(NCCS + 1))},
        {"a zero byte", replaced(good, "keyboard 3", std::string("keyboard 3\0", 11))},
    };
    for (const auto& [name, text] : bad) {
        ConsoleModes read = someModes(9);
        EXPECT_FALSE(readConsoleNoteText(text, read)) << name << ":\n" << text;
        EXPECT_EQ(read.terminal, 9) << name << ": a refused note changed the modes";
    }
    ConsoleModes read;
    EXPECT_TRUE(readConsoleNoteText(good, read));
}

// ---- The folders, as root with another user's work planted.

// The folders every case starts from, in the case's folder:
//   runtime/   XDG_RUNTIME_DIR, root's, 0700
//   state/     XDG_STATE_HOME, root's, 0755, with vorla/console/ttyN holding a good note
//   home/      HOME, with nothing in it
struct NoteCase {
    const char* name;
    void (*plant)(const std::string& dir); // what is in runtime/ before the restore looks
    const char* found;                     // the note used, in the case's folder
    const char* passed;                    // the one line of what was not used; "" for none
};
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

std::string at(const std::string& dir, const std::string& name) { return dir + "/" + name; }

void writeNote(const std::string& path, const std::string& text, mode_t mode = 0600,
               uid_t owner = 0) {
    writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
}

void folders(const std::string& dir, mode_t mode = 0700, uid_t owner = 0) {
    fs::create_directories(at(dir, "runtime/vorla/console"));
    for (const char* level : {"runtime/vorla", "runtime/vorla/console"}) {
        ASSERT_EQ(chmod(at(dir, level).c_str(), mode), 0);
        ASSERT_EQ(chown(at(dir, level).c_str(), owner, owner), 0);
    }
}

const std::string noteIn = "runtime/vorla/console/tty63";
const std::string good = consoleNoteText(someModes());

const NoteCase noteCases[] = {
    {"the_runtime_note_first",
     [](const std::string& d) {
         folders(d);
         writeNote(at(d, noteIn), good);
     },
     "runtime/vorla/console/tty63", ""},
    {"no_runtime_note_the_state_one", [](const std::string& d) { folders(d); },
     "state/vorla/console/tty63", ""},
    {"vorla_of_another_user",
     [](const std::string& d) {
         folders(d, 0700, nobody);
         writeNote(at(d, noteIn), good, 0600, nobody);
     },
     "state/vorla/console/tty63", "runtime/vorla: owned by another user"},
    {"console_folder_open_to_all",
     [](const std::string& d) {
         folders(d);
         ASSERT_EQ(chmod(at(d, "runtime/vorla/console").c_str(), 0777), 0);
         writeNote(at(d, noteIn), good);
     },
     "state/vorla/console/tty63", "runtime/vorla/console: others may write to it"},
    {"vorla_a_link",
     [](const std::string& d) {
         fs::create_directories(at(d, "elsewhere/console"));
         writeNote(at(d, "elsewhere/console/tty63"), good);
         fs::create_directory_symlink(at(d, "elsewhere"), at(d, "runtime/vorla"));
     },
     "state/vorla/console/tty63", "runtime/vorla: a symbolic link"},
    {"note_of_another_user",
     [](const std::string& d) {
         folders(d);
         writeNote(at(d, noteIn), good, 0600, nobody);
     },
     "state/vorla/console/tty63", "runtime/vorla/console/tty63: owned by another user"},
    {"note_open_to_all",
     [](const std::string& d) {
         folders(d);
         writeNote(at(d, noteIn), good, 0666);
     },
     "state/vorla/console/tty63", "runtime/vorla/console/tty63: others may write to it"},
    {"note_a_link",
     [](const std::string& d) {
         folders(d);
         writeNote(at(d, "good"), good);
         fs::create_symlink(at(d, "good"), at(d, noteIn));
     },
     "state/vorla/console/tty63", "runtime/vorla/console/tty63: a symbolic link"},
    // Never waited on, or the restore would hang.
    {"note_a_fifo",
     [](const std::string& d) {
         folders(d);
         ASSERT_EQ(mkfifo(at(d, noteIn).c_str(), 0600), 0);
     },
     "state/vorla/console/tty63", "runtime/vorla/console/tty63: not a regular file"},
    {"note_a_folder",
     [](const std::string& d) {
         folders(d);
         fs::create_directory(at(d, noteIn));
     },
     "state/vorla/console/tty63", "runtime/vorla/console/tty63: not a regular file"},
    {"note_too_large",
     [](const std::string& d) {
         folders(d);
         writeNote(at(d, noteIn), good + std::string(consoleNoteLimit, '\n'));
     },
     "state/vorla/console/tty63", "runtime/vorla/console/tty63: larger than a note"},
    {"note_cut_short",
     [](const std::string& d) {
         folders(d);
         writeNote(at(d, noteIn), good.substr(0, good.size() / 2));
     },
     "state/vorla/console/tty63", "runtime/vorla/console/tty63: not a note of the console's modes"},
    {"note_of_another_terminal",
     [](const std::string& d) {
         folders(d);
         writeNote(at(d, noteIn), consoleNoteText(someModes(62)));
     },
     "state/vorla/console/tty63", "runtime/vorla/console/tty63: the note of another terminal"},
};

class NoteScene : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            // On the CI machine, which runs as root, a skip would hide that nothing was tried.
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << "these cases need root";
            GTEST_SKIP() << "these cases need root, to act as another user";
        }
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "HOME"})
            if (const char* v = std::getenv(name)) saved[name] = v;
        fs::create_directory(dir / "runtime");
        ASSERT_EQ(chmod((dir / "runtime").c_str(), 0700), 0);
        fs::create_directories(dir / "state/vorla/console");
        fs::create_directory(dir / "home");
        setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        setenv("HOME", (dir / "home").c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "HOME"}) {
            if (saved.count(name))
                setenv(name, saved[name].c_str(), 1);
            else
                unsetenv(name);
        }
    }
    Scratch dir;
    std::map<std::string, std::string> saved;
};

class NoteFolders : public NoteScene, public testing::WithParamInterface<NoteCase> {};

TEST_P(NoteFolders, OnlyTheUsersOwnNoteIsRead) {
    const NoteCase& c = GetParam();
    const std::string d = dir.path.string();
    writeNote(at(d, "state/vorla/console/tty63"), good);
    c.plant(d);
    if (HasFatalFailure()) return;
    const ConsoleNote note = findConsoleNote(terminal, 0);
    ASSERT_TRUE(note.found);
    EXPECT_EQ(note.path, at(d, c.found));
    expectSame(note.modes, someModes());
    if (*c.passed) {
        ASSERT_EQ(note.passedOver.size(), 1u);
        EXPECT_EQ(note.passedOver[0], at(d, c.passed));
    } else {
        EXPECT_EQ(note.passedOver.size(), 0u) << note.passedOver[0];
    }
    // Spent once used.
    removeConsoleNote(note);
    EXPECT_FALSE(fs::exists(fs::symlink_status(at(d, c.found))));
}

INSTANTIATE_TEST_SUITE_P(ConsoleNote, NoteFolders, testing::ValuesIn(noteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The editor's own note at start: in the runtime folder, else the state folder, found there
// by the restore, and gone again when the editor gives the terminal back itself.
TEST_F(NoteScene, TheEditorsNoteIsFoundAndForgotten) {
    for (const bool runtime : {true, false}) {
        SCOPED_TRACE(runtime ? "with a runtime folder" : "without one");
        if (!runtime) unsetenv("XDG_RUNTIME_DIR");
        const std::string where = at(dir.path.string(), runtime ? "runtime/vorla/console/tty63"
                                                                : "state/vorla/console/tty63");
        std::string why;
        ASSERT_TRUE(noteConsoleModes(someModes(), why)) << why;
        struct stat st;
        ASSERT_EQ(lstat(where.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const ConsoleNote note = findConsoleNote(terminal, 0);
        ASSERT_TRUE(note.found);
        EXPECT_EQ(note.path, where);
        expectSame(note.modes, someModes());
        forgetConsoleNote();
        EXPECT_NE(lstat(where.c_str(), &st), 0);
        EXPECT_FALSE(findConsoleNote(terminal, 0).found);
    }
}

} // namespace
} // namespace safety
