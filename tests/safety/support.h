// Shared by the file-safety tests: a scratch folder others may enter, the built programs run
// with a deadline, and work done as another, unprivileged user.
#pragma once

#include <sys/types.h>

#include "scratch_folder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace safety {

namespace fs = std::filesystem;

// The unprivileged user who plants files and, in some cases, saves.
constexpr uid_t nobody = 65534;
// Far longer than any of these runs takes; only a run that hangs meets it.
constexpr double hangSeconds = 10;

// A fresh folder that every user may enter (not write), removed at the end.
struct Scratch : ScratchFolder {
    Scratch();
};

std::vector<uint8_t> readBytes(const fs::path& p);
void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes);

// How a run ended.
struct Outcome {
    bool hung = false;    // killed at the deadline
    int status = -1;      // exit status, when it exited
    int signal = 0;       // the signal that ended it, if one did
    double seconds = 0;   // how long it took
    std::string out, err; // what a program printed
};

struct RunOptions {
    bool asNobody = false;        // through setpriv, as the user nobody
    long fileSizeLimit = -1;      // RLIMIT_FSIZE in bytes, with SIGXFSZ as by default
    std::vector<std::string> env; // NAME=VALUE added to the environment
};

inline RunOptions asNobody(bool yes = true) {
    RunOptions o;
    o.asNobody = yes;
    return o;
}
inline RunOptions underFileSizeLimit(long bytes, std::vector<std::string> env = {}) {
    RunOptions o;
    o.fileSizeLimit = bytes;
    o.env = std::move(env);
    return o;
}

// Runs one of the built programs (vorla, cpx2cpi, vorla-mode) or any on PATH.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const RunOptions& options = {});
std::string builtProgram(const char* name);

// Runs body in a child process (as nobody if asked, under a file-size limit with SIGXFSZ as
// by default if one is given); its result is the child's exit status.
Outcome inChild(const std::function<int()>& body, bool asNobody = false, long fileSizeLimit = -1);

// Everything under a folder, links not followed: type, bits, owner, link text and contents.
struct Entry {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    dev_t rdev = 0;
    std::string link;
    std::vector<uint8_t> bytes;
    bool operator==(const Entry&) const = default;
};
using Tree = std::vector<std::pair<std::string, Entry>>;
Tree snapshot(const fs::path& dir);
// Empty when the trees are equal apart from the paths named; else what differs.
std::string differences(const Tree& before, const Tree& after,
                        const std::vector<std::string>& changed = {});

// A held font set of so many code pages with all three heights, each glyph byte patterned.
void holdFontSet(int pages);
// What saving the held font set writes.
std::vector<uint8_t> savedBytes();

// A table's text with "$D" read as the case's folder and "$F" as the fixtures.
std::string expand(std::string s, const std::string& dir);

} // namespace safety
