#include "fileio/writer.h"

#include "model/font_format.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <climits>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file that a save really replaces: symbolic links are followed to their end, even when
// that end does not exist yet. Empty when the chain does not end.
std::string finalTarget(std::string path) {
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) return {};
        link[n] = '\0';
        if (link[0] == '/')
            path = link;
        else
            path = directoryOf(path) + "/" + link;
    }
    return {};
}

bool put(const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, fontFile) == size;
}

bool seekTo(uint32_t offset) { return std::fseek(fontFile, long(offset), SEEK_SET) == 0; }

bool writeRecords() {
    const FontSet& s = fontSet;
    if (!put(s.ffh, sizeof(FFH)) || !seekTo(s.ffh->fihOffset) || !put(s.fih, sizeof(FIH)))
        return false;
    for (int i = 0; i < s.fih->numCodepages; i++) {
        if (i > 0 && !seekTo(s.cpeh[i - 1]->nextCpehOffset)) return false;
        if (!put(s.cpeh[i], sizeof(CPEH)) || !seekTo(s.cpeh[i]->cpihOffset) ||
            !put(s.cpih[i], sizeof(CPIH)))
            return false;
        for (int j = 0; j < s.cpih[i]->numFonts; j++) {
            const SFH* f = s.sfh[i][j];
            const uint8_t* bitmap = bitmapOf(i, f->height);
            if (!bitmap || !put(f, sizeof(SFH)) || !put(bitmap, 256u * f->height)) return false;
        }
    }
    return put(fileTrailer, sizeof fileTrailer - 1);
}

// The new file takes the permission bits of the one it replaces (and its owner, where that is
// allowed); a file that did not exist gets what creating it would have given.
bool takeOver(int fd, const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        // Only a privileged user may give a file away; failing that is no reason to refuse.
        const int owned = fchown(fd, st.st_uid, st.st_gid);
        (void)owned;
        return fchmod(fd, st.st_mode & 07777) == 0;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0;
}

int16_t cannotCreate() {
    std::snprintf(message, messageSize, "200:Cannot create file at this path\n");
    return 200;
}

} // namespace

// The old file stays whole until the new one is complete on disk: write beside it, then rename.
int16_t saveFontFile() {
    if (!fontSet.fih || fileName[0] == '\0') return cannotCreate();
    const std::string target = finalTarget(fileName);
    if (target.empty()) return cannotCreate();

    const std::string dir = directoryOf(target);
    std::string temp = dir + "/.vorla-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return cannotCreate();
    fontFile = fdopen(fd, "wb");
    if (!fontFile) {
        close(fd);
        unlink(temp.c_str());
        return cannotCreate();
    }
    std::snprintf(message, messageSize, "OK");

    bool ok =
        takeOver(fd, target) && writeRecords() && std::fflush(fontFile) == 0 && fsync(fd) == 0;
    ok = std::fclose(fontFile) == 0 && ok;
    fontFile = nullptr;
    if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return cannotCreate();
    }
    // The rename itself reaches the disk with the directory; the new file is in place either way.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}
