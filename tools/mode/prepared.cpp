#include "mode.h"

#include "files/font_file_at.h"
#include "files/replace.h"
#include "files/state_folder.h"
#include "formats/font_kinds.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vorla_mode {

namespace {

const char* const preparedName = "prepared";

std::string preparedFileName(uint16_t codepage) { return std::to_string(codepage) + ".cpi"; }

// A reader sees the old prepared file or the whole new one.
bool writePrepared(uint16_t codepage, const std::vector<uint8_t>& bytes, std::string& why) {
    const PrivateFolder dir = openStateFolder(stateBase(), preparedName, true);
    if (!dir.isOpen()) {
        why = dir.why;
        return false;
    }
    if (replaceFileIn(dir.fd, preparedFileName(codepage), bytes, why)) return true;
    why = dir.path + "/" + preparedFileName(codepage) + ": " + why;
    return false;
}

// Code page `cp` of the set alone, as a compact font file of the FONT kind: its records as held,
// laid out as a set of that one code page, without the trailer.
std::vector<uint8_t> singleCodePageFile(const FontSet& set, int cp) {
    FFH ffh = *set.ffh;
    FIH fih{1};
    CPEH cpeh = *set.cpeh[cp];
    CPIH cpih = *set.cpih[cp];
    FontSet alone{};
    alone.ffh = &ffh;
    alone.fih = &fih;
    alone.cpeh[0] = &cpeh;
    alone.cpih[0] = &cpih;
    for (int s = 0; s < maxFonts; s++)
        alone.sfh[0][s] = set.sfh[cp][s];
    alone.sfb8[0] = set.sfb8[cp];
    alone.sfb14[0] = set.sfb14[cp];
    alone.sfb16[0] = set.sfb16[cp];
    layoutOffsets(alone);
    return fontFileBytes(alone, Trailer::without);
}

// The font set read on success; otherwise false with the loader's text without its line end,
// after the file as `shown`, and the system's reason where it gave one:
// "x.cpi: No valid file at this path (No such file or directory)".
bool loaded(const Result& result, const std::string& shown, std::string& why) {
    if (result.code == 0) return true;
    why = shown + ": " + result.text.substr(0, result.text.find_last_not_of("\r\n") + 1);
    if (!result.reason.empty()) why += " (" + result.reason + ")";
    return false;
}

// Reads `path` into `set`; false with the reason when it cannot be.
bool loadFile(const std::string& path, OwnedFontSet& set, std::string& why) {
    // No longer than a name the editor holds.
    if (path.size() >= std::size_t(nameSize)) {
        why = path + ": name too long";
        return false;
    }
    FontFileRead read = readFontFileAt(path.c_str());
    set = std::move(read.set);
    return loaded(read.result, path, why);
}

int findCodePage(const FontSet& set, uint16_t codepage) {
    for (int i = 0; i < set.fih->numCodepages; i++)
        if (set.cpeh[i]->codepage == codepage) return i;
    return -1;
}

std::string fontList(const FontSet& set, int cp) {
    std::string list;
    const int n = set.cpih[cp]->numFonts;
    for (int s = 0; s < n; s++) {
        if (s > 0) list += s == n - 1 ? " and " : ", ";
        list += "8x" + std::to_string(set.sfh[cp][s]->height);
    }
    return list;
}

} // namespace

std::string preparedDir() {
    const std::string state = stateFolder();
    return state.empty() ? "" : state + "/prepared";
}

std::string preparedPath(uint16_t codepage) {
    std::string dir = preparedDir();
    return dir.empty() ? "" : dir + "/" + std::to_string(codepage) + ".cpi";
}

int prepareCodePage(uint16_t codepage, const std::string& file, std::string& line) {
    const std::string cp = std::to_string(codepage);
    std::string why;
    OwnedFontSet read;
    if (!loadFile(file, read, why)) {
        line = "vorla-mode: code page " + cp + " not prepared: " + why;
        return 1;
    }
    const FontSet& set = *read;
    int status = 1;
    const int index = findCodePage(set, codepage);
    const std::string dir = preparedDir();
    if (index < 0) {
        std::string held;
        for (int i = 0; i < set.fih->numCodepages; i++)
            held += (i ? ", " : "") + std::to_string(set.cpeh[i]->codepage);
        line = "vorla-mode: code page " + cp + " not prepared: " + file + " holds only " + held;
    } else if (dir.empty()) {
        line = "vorla-mode: code page " + cp + " not prepared: no home folder for the state";
    } else if (!writePrepared(codepage, singleCodePageFile(set, index), why)) {
        line = "vorla-mode: code page " + cp + " not prepared: " + why;
    } else {
        line = "vorla-mode: code page " + cp + " prepared from " + file + ": fonts " +
               fontList(set, index);
        status = 0;
    }
    return status;
}

bool readPrepared(uint16_t codepage, std::vector<PreparedFont>& fonts, std::string& why) {
    fonts.clear();
    const std::string path = preparedPath(codepage);
    if (path.empty()) {
        why = "no home folder for the state";
        return false;
    }
    const std::string notPrepared =
        "code page " + std::to_string(codepage) + " has not been prepared";
    // Only what the user put there: in a folder of theirs alone, a regular file of theirs.
    const PrivateFolder dir = openStateFolder(stateBase(), preparedName, false);
    if (!dir.isOpen()) {
        why = dir.missing ? notPrepared : dir.why;
        return false;
    }
    const int fd = openat(dir.fd, preparedFileName(codepage).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT
                  ? notPrepared
                  : path + ": " + (errno == ELOOP ? "a symbolic link" : std::strerror(errno));
        return false;
    }
    struct stat st {};
    const bool own = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
    if (!own) {
        why = path + ": " + (S_ISREG(st.st_mode) ? "owned by another user" : "not a regular file");
        close(fd);
        return false;
    }
    // The bytes of the file just checked, whatever happens to its path meanwhile. Prepare writes
    // plain files only, so nothing here is handed to the converter.
    Bytes bytes;
    std::string unread;
    readAndClose(fd, maxFontBytes + 1, bytes, unread);
    const FontFileRead read = readFontFileBytes(bytes, [](Bytes&) { return false; });
    if (!loaded(read.result, path, why)) return false;
    const FontSet& set = *read.set;
    const int index = findCodePage(set, codepage);
    if (index < 0) {
        why = path + ": holds another code page";
    } else {
        for (int s = 0; s < set.cpih[index]->numFonts; s++) {
            const int h = set.sfh[index][s]->height;
            const uint8_t* bitmap = bitmapOf(set, index, h);
            fonts.push_back({h, std::vector<uint8_t>(bitmap, bitmap + 256 * h)});
        }
    }
    return index >= 0;
}

} // namespace vorla_mode
