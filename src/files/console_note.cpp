#include "files/console_note.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

const char* const folderName = "console";
const char* const heading = "vorla console modes 1";

std::string noteName(int terminal) { return "tty" + std::to_string(terminal); }

// ---- The text.

// The numbers of one "name N N ..." line, each at most its bound.
bool numbers(std::string_view line, const char* name, std::uint64_t bound, std::size_t count,
             std::vector<std::uint64_t>& out) {
    const std::size_t length = std::strlen(name);
    if (line.substr(0, length) != name) return false;
    line.remove_prefix(length);
    out.clear();
    while (!line.empty()) {
        if (line[0] != ' ') return false;
        line.remove_prefix(1);
        std::uint64_t v = 0;
        const auto r = std::from_chars(line.data(), line.data() + line.size(), v);
        if (r.ec != std::errc() || v > bound || out.size() == count) return false;
        out.push_back(v);
        line.remove_prefix(static_cast<std::size_t>(r.ptr - line.data()));
    }
    return out.size() == count;
}

// ---- The folders.

std::string runtimeBase() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/' ? runtime : "";
}

std::string homeStateBaseOf(uid_t uid) {
    const passwd* pw = getpwuid(uid);
    return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? std::string(pw->pw_dir) + "/.local/state"
                                                    : "";
}

// Where owner's notes may be, in order: the runtime folder (as this process's environment has
// it, and where systemd puts it), then the state folder.
std::vector<std::string> noteBases(uid_t owner) {
    std::vector<std::string> bases;
    const auto add = [&bases](const std::string& base) {
        if (!base.empty() && std::find(bases.begin(), bases.end(), base) == bases.end())
            bases.push_back(base);
    };
    const bool self = owner == geteuid();
    if (self) add(runtimeBase());
    add("/run/user/" + std::to_string(owner));
    if (self) add(stateBase());
    add(homeStateBaseOf(owner));
    return bases;
}

PrivateFolder noted; // where the note of this run was written
std::string notedName;

// Why the note in the folder is not one to trust; "" when it is, with its modes read.
std::string readNote(int fd, uid_t owner, ConsoleModes& modes) {
    struct stat st;
    if (fstat(fd, &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (st.st_uid != owner) return "owned by another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return "others may write to it";
    std::string text(consoleNoteLimit + 1, '\0');
    const ssize_t n = read(fd, text.data(), text.size());
    if (n < 0) return std::strerror(errno);
    if (static_cast<std::size_t>(n) > consoleNoteLimit) return "larger than a note";
    text.resize(static_cast<std::size_t>(n));
    if (!readConsoleNoteText(text, modes)) return "not a note of the console's modes";
    return "";
}

} // namespace

std::string consoleNoteText(const ConsoleModes& m) {
    std::string text = std::string(heading) + "\n";
    text += "terminal " + std::to_string(m.terminal) + "\n";
    text += "keyboard " + std::to_string(m.keyboard) + "\n";
    text += "switching " + std::to_string(m.switching.mode) + " " +
            std::to_string(m.switching.waitv) + " " + std::to_string(m.switching.relsig) + " " +
            std::to_string(m.switching.acqsig) + " " + std::to_string(m.switching.frsig) + "\n";
    text += "settings " + std::to_string(m.settings.c_iflag) + " " +
            std::to_string(m.settings.c_oflag) + " " + std::to_string(m.settings.c_cflag) + " " +
            std::to_string(m.settings.c_lflag) + " " + std::to_string(m.settings.c_line) + "\n";
    text += "characters";
    for (const cc_t c : m.settings.c_cc)
        text += " " + std::to_string(c);
    return text + "\n";
}

bool readConsoleNoteText(std::string_view text, ConsoleModes& out) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false; // cut short
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() != 6 || lines[0] != heading) return false;
    constexpr std::uint64_t byte = 0xFF, word = 0xFFFF;
    constexpr std::uint64_t flags = std::numeric_limits<tcflag_t>::max();
    std::vector<std::uint64_t> terminal, keyboard, switching, settings, characters;
    if (!numbers(lines[1], "terminal", 63, 1, terminal) || terminal[0] == 0 ||
        !numbers(lines[2], "keyboard", byte, 1, keyboard) ||
        !numbers(lines[3], "switching", word, 5, switching) || switching[0] > byte ||
        switching[1] > byte || !numbers(lines[4], "settings", flags, 5, settings) ||
        settings[4] > byte || !numbers(lines[5], "characters", byte, NCCS, characters))
        return false;
    ConsoleModes m;
    m.terminal = static_cast<int>(terminal[0]);
    m.keyboard = static_cast<int>(keyboard[0]);
    m.switching.mode = static_cast<char>(switching[0]);
    m.switching.waitv = static_cast<char>(switching[1]);
    m.switching.relsig = static_cast<short>(switching[2]);
    m.switching.acqsig = static_cast<short>(switching[3]);
    m.switching.frsig = static_cast<short>(switching[4]);
    m.settings.c_iflag = static_cast<tcflag_t>(settings[0]);
    m.settings.c_oflag = static_cast<tcflag_t>(settings[1]);
    m.settings.c_cflag = static_cast<tcflag_t>(settings[2]);
    m.settings.c_lflag = static_cast<tcflag_t>(settings[3]);
    m.settings.c_line = static_cast<cc_t>(settings[4]);
    for (int i = 0; i < NCCS; i++)
        m.settings.c_cc[i] = static_cast<cc_t>(characters[static_cast<std::size_t>(i)]);
    out = m;
    return true;
}

bool noteConsoleModes(const ConsoleModes& modes, std::string& why) {
    forgetConsoleNote();
    const std::string name = noteName(modes.terminal);
    const std::string partial = name + ".new";
    const std::string text = consoleNoteText(modes);
    why = "no runtime or state folder";
    for (const std::string& base : {runtimeBase(), stateBase()}) {
        if (base.empty()) continue;
        PrivateFolder folder = openStateFolder(base, folderName, true);
        if (!folder.isOpen()) {
            why = folder.why;
            continue;
        }
        // Written whole under another name first: a restore never reads half a note.
        unlinkat(folder.fd, partial.c_str(), 0);
        const int fd = openat(folder.fd, partial.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = folder.path + "/" + partial + ": " + std::strerror(errno);
            continue;
        }
        const ssize_t n = write(fd, text.data(), text.size());
        const int writeError = n < 0 ? errno : ENOSPC;
        const bool closed = close(fd) == 0;
        if (n != static_cast<ssize_t>(text.size()) || !closed) {
            why = folder.path + "/" + partial + ": " + std::strerror(closed ? writeError : errno);
        } else if (renameat(folder.fd, partial.c_str(), folder.fd, name.c_str()) != 0) {
            why = folder.path + "/" + name + ": " + std::strerror(errno);
        } else {
            noted = std::move(folder);
            notedName = name;
            return true;
        }
        unlinkat(folder.fd, partial.c_str(), 0);
    }
    return false;
}

void forgetConsoleNote() {
    if (!noted.isOpen()) return;
    // Also from a crash's signal handler: nothing but system calls.
    unlinkat(noted.fd, notedName.c_str(), 0);
    close(noted.fd);
    noted.fd = -1;
}

ConsoleNote findConsoleNote(int terminal, uid_t owner) {
    ConsoleNote note;
    const std::string name = noteName(terminal);
    for (const std::string& base : noteBases(owner)) {
        PrivateFolder folder = openStateFolder(base, folderName, false, owner);
        if (!folder.isOpen()) {
            if (!folder.missing) note.passedOver.push_back(folder.why);
            continue;
        }
        const std::string path = folder.path + "/" + name;
        // Not blocking: a FIFO put there is refused, never waited on.
        const int fd =
            openat(folder.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) continue;
        ConsoleModes modes;
        std::string why = fd < 0 ? (errno == ELOOP ? "a symbolic link" : std::strerror(errno))
                                 : readNote(fd, owner, modes);
        if (fd >= 0) close(fd);
        if (why.empty() && modes.terminal != terminal) why = "the note of another terminal";
        if (!why.empty()) {
            note.passedOver.push_back(path + ": " + why);
            continue;
        }
        note.found = true;
        note.modes = modes;
        note.path = path;
        note.folder = std::move(folder);
        return note;
    }
    return note;
}

void removeConsoleNote(const ConsoleNote& note) {
    if (!note.found || !note.folder.isOpen()) return;
    unlinkat(note.folder.fd, noteName(note.modes.terminal).c_str(), 0);
}
