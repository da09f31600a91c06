#include "fileio/recovery.h"

#include "fileio/writer.h"
#include "model/shared.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Every missing folder of the path, readable by the user alone: the copies are their work.
bool makeFolders(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

constexpr std::size_t longestBase = 200; // room for the date and a count in a 255-byte name

std::string baseName() {
    const char* slash = std::strrchr(fileName, '/');
    std::string base = slash ? slash + 1 : fileName;
    if (base.empty() || base == "." || base == "..") return "vorla";
    if (base.size() > longestBase) {
        std::size_t cut = longestBase;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            cut--; // not inside a UTF-8 sequence
        base.resize(cut);
    }
    return base;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string recoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state && state[0] == '/') {
        base = state; // a relative value is to be ignored
    } else {
        const std::string home = homeFolder();
        if (home.empty()) return "";
        base = home + "/.local/state";
    }
    return base + "/vorla/recovery";
}

bool writeRecoveryCopy(std::string& path) {
    const std::string folder = recoveryFolder();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    path = (folder.empty() ? std::string("~/.local/state/vorla/recovery") : folder) + "/" +
           baseName() + stamp;
    if (folder.empty() || !makeFolders(folder)) return false;
    // Two endings within a second keep both copies.
    const std::string first = path;
    for (int n = 2; exists(path); n++)
        path = first + "-" + std::to_string(n);
    return saveFontFileTo(path.c_str()) == 0;
}
