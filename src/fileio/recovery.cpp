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
#include <unistd.h>

namespace {

const char* const recoveryName = "recovery";
const char* const runtimePrefix = "vorla-recovery-";
const char* const besideEnding = ".recovered";
constexpr std::size_t longestBase = 200; // room for the date and a count in a 255-byte name
// Names taken meanwhile by someone else are passed over, up to so many.
constexpr int nameTries = 100;

std::string shortened(std::string name) {
    if (name.size() > longestBase) {
        std::size_t cut = longestBase;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            cut--; // not inside a UTF-8 sequence
        name.resize(cut);
    }
    return name;
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The base name of fileName, shortened, without the kind's extension.
std::string baseName(const std::string& kind) {
    const char* slash = std::strrchr(fileName, '/');
    std::string base = slash ? slash + 1 : fileName;
    if (base.empty() || base == "." || base == "..") return "vorla";
    base = shortened(base);
    if (!kind.empty() && endsWith(base, kind)) base.resize(base.size() - kind.size());
    return base;
}

// stem + ending in the folder, else stem-2 + ending, stem-3 ...: each made new, never over
// anything, so a name someone took meanwhile is passed over. Two endings within a second keep
// both copies.
bool writeInto(int folder, const std::string& shown, const std::string& stem,
               const std::string& ending, const std::vector<uint8_t>& bytes, RecoveryCopy& copy) {
    std::string why;
    for (int n = 1; n <= nameTries; n++) {
        const std::string name = stem + (n > 1 ? "-" + std::to_string(n) : "") + ending;
        copy.path = shown + name;
        switch (createFileIn(folder, name, bytes, why)) {
        case NewFile::written:
            return true;
        case NewFile::taken:
            continue;
        case NewFile::failed:
            copy.passedOver.push_back(copy.path + ": " + why);
            return false;
        }
    }
    copy.passedOver.push_back(copy.path + ": " + why);
    return false;
}

bool writeInto(const PrivateFolder& folder, const std::string& stem, const std::string& ending,
               const std::vector<uint8_t>& bytes, RecoveryCopy& copy) {
    return writeInto(folder.fd, folder.path + "/", stem, ending, bytes, copy);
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
    // A console font's copy is of its own kind, and named so: the stamp and a count go before
    // the kind's extension, so that a save under the copy's name keeps the kind too.
    const std::string kind = heldKindExtension();
    const std::string base = baseName(kind);
    const std::string stem = base + stamp;
    const std::vector<uint8_t> bytes =
        kind.empty() ? fontFileBytes() : planSave(("copy" + kind).c_str()).bytes;
    copy.path = (recoveryFolder().empty() ? std::string("~/.local/state/vorla/recovery")
                                          : recoveryFolder()) +
                "/" + stem + kind;
    if (bytes.empty()) return copy;

    // The home folder's own state comes before the runtime folder, which goes at logout: the
    // very moment most of these copies are made.
    std::vector<std::string> bases{stateBase()};
    if (homeStateBase() != bases[0]) bases.push_back(homeStateBase());
    for (const std::string& at : bases) {
        const PrivateFolder folder = openStateFolder(at, recoveryName, true);
        if (!folder.isOpen()) {
            copy.passedOver.push_back(folder.why);
            continue;
        }
        if ((copy.written = writeInto(folder, stem, kind, bytes, copy))) return copy;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const PrivateFolder fresh = freshPrivateFolder(runtime ? runtime : "", runtimePrefix);
    if (fresh.isOpen()) {
        if ((copy.written = writeInto(fresh, stem, kind, bytes, copy))) return copy;
        rmdir(fresh.path.c_str()); // still empty
    } else if (runtime && *runtime) {
        copy.passedOver.push_back(fresh.why);
    }

    // Beside the font file, where others may be able to write: through the folder held open,
    // as a new file only.
    copy.beside = true;
    const char* slash = std::strrchr(fileName, '/');
    const std::string shown(fileName, slash ? std::size_t(slash - fileName + 1) : 0);
    copy.path = shown + base + besideEnding + kind;
    std::string why;
    const int folder = openFolderOf(fileName, why);
    if (folder < 0) {
        copy.passedOver.push_back((shown.empty() ? "." : shown) + ": " + why);
        return copy;
    }
    copy.written = writeInto(folder, shown, base + besideEnding, kind, bytes, copy);
    close(folder);
    return copy;
}
