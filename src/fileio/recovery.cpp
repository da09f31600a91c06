#include "fileio/recovery.h"

#include "fileio/writer.h"
#include "files/state_folder.h"
#include "model/shared.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    const std::string state = stateFolder();
    return state.empty() ? "" : state + "/recovery";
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
    std::string why;
    if (folder.empty() || !makePrivateFolders(folder, why)) return false;
    // Two endings within a second keep both copies.
    const std::string first = path;
    for (int n = 2; exists(path); n++)
        path = first + "-" + std::to_string(n);
    return saveFontFileTo(path.c_str()) == 0;
}
