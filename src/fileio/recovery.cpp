#include "fileio/recovery.h"

#include "fileio/writer.h"
#include "files/replace.h"
#include "files/state_folder.h"
#include "model/shared.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const recoveryName = "recovery";
const char* const runtimePrefix = "vorla-recovery-";
const char* const besideEnding = ".recovered";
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

// name, else name-2, name-3 ...: the first that does not exist in the folder (or at all,
// for a path). Two endings within a second keep both copies.
std::string unused(int folder, const std::string& name) {
    struct stat st;
    std::string candidate = name;
    for (int n = 2; fstatat(folder, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0; n++)
        candidate = name + "-" + std::to_string(n);
    return candidate;
}

bool writeInto(const PrivateFolder& folder, const std::string& name,
               const std::vector<uint8_t>& bytes, RecoveryCopy& copy) {
    const std::string file = unused(folder.fd, name);
    copy.path = folder.path + "/" + file;
    std::string why;
    if (replaceFileIn(folder.fd, file, bytes, why)) return true;
    copy.passedOver.push_back(copy.path + ": " + why);
    return false;
}

} // namespace

std::string recoveryFolder() {
    const std::string state = stateFolder();
    return state.empty() ? "" : state + "/" + recoveryName;
}

RecoveryCopy writeRecoveryCopy() {
    RecoveryCopy copy;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    // A console font's copy is of its own kind, and named so: the stamp goes before the kind's
    // extension, so that a save under the copy's name keeps the kind too.
    const std::string kind = heldKindExtension();
    std::string base = baseName();
    if (!kind.empty() && base.size() > kind.size() &&
        base.compare(base.size() - kind.size(), kind.size(), kind) == 0)
        base.resize(base.size() - kind.size());
    const std::string name = base + stamp + kind;
    const std::vector<uint8_t> bytes =
        kind.empty() ? fontFileBytes() : planSave(("copy" + kind).c_str()).bytes;
    copy.path = (recoveryFolder().empty() ? std::string("~/.local/state/vorla/recovery")
                                          : recoveryFolder()) +
                "/" + name;
    if (bytes.empty()) return copy;

    // The home folder's own state comes before the runtime folder, which goes at logout: the
    // very moment most of these copies are made.
    std::vector<std::string> bases{stateBase()};
    if (homeStateBase() != bases[0]) bases.push_back(homeStateBase());
    for (const std::string& base : bases) {
        const PrivateFolder folder = openStateFolder(base, recoveryName, true);
        if (!folder.isOpen()) {
            copy.passedOver.push_back(folder.why);
            continue;
        }
        if ((copy.written = writeInto(folder, name, bytes, copy))) return copy;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const PrivateFolder fresh = freshPrivateFolder(runtime ? runtime : "", runtimePrefix);
    if (fresh.isOpen()) {
        if ((copy.written = writeInto(fresh, name, bytes, copy))) return copy;
        rmdir(fresh.path.c_str()); // still empty
    } else if (runtime && *runtime) {
        copy.passedOver.push_back(fresh.why);
    }

    // Beside the font file, as any save of the user's would be.
    copy.beside = true;
    std::string stem = fileName;
    if (!kind.empty() && stem.size() > kind.size() &&
        stem.compare(stem.size() - kind.size(), kind.size(), kind) == 0)
        stem.resize(stem.size() - kind.size());
    const std::string path = stem + besideEnding + kind;
    copy.path = path;
    struct stat st;
    for (int n = 2; lstat(copy.path.c_str(), &st) == 0; n++)
        copy.path = path + "-" + std::to_string(n);
    std::string why;
    copy.written = replaceFile(copy.path, bytes, why);
    if (!copy.written) copy.passedOver.push_back(copy.path + ": " + why);
    return copy;
}
