#include "files/converter.h"

#include "files/replace.h"
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The converter's private folder while it exists. A plain buffer and a flag, so that
// removeConverterFolder can run inside a signal handler.
char converterFolder[PATH_MAX];
volatile sig_atomic_t haveConverterFolder = 0;
constexpr int folderDepth = 8;

// The converter may leave more than its output behind, so everything in the folder goes, by
// calls that are safe in a signal handler; folders in it are emptied too, to a depth no
// converter reaches.
void removeEntries(int dir, int depth) {
    alignas(dirent64) char buf[4096];
    ssize_t n;
    while ((n = getdents64(dir, buf, sizeof buf)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const dirent64* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            if (unlinkat(dir, e->d_name, 0) == 0 || errno != EISDIR || depth == 0) continue;
            const int sub = openat(dir, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) continue;
            removeEntries(sub, depth - 1);
            close(sub);
            unlinkat(dir, e->d_name, AT_REMOVEDIR);
        }
    }
}

// In TMPDIR, or in /tmp where TMPDIR cannot be used; false with why /tmp could not.
bool makeConverterFolder(std::string& why) {
    const char* base = std::getenv("TMPDIR");
    for (const char* dir : {base && *base ? base : nullptr, "/tmp"}) {
        if (!dir) continue;
        const int n =
            std::snprintf(converterFolder, sizeof converterFolder, "%s/vorla-XXXXXX", dir);
        if (n < 0 || std::size_t(n) >= sizeof converterFolder) continue;
        if (mkdtemp(converterFolder)) {
            haveConverterFolder = 1;
            return true;
        }
        why = std::string("no folder for cpx2cpi: ") + std::strerror(errno);
    }
    return false;
}

// A read error leaves the rest out, as a file that ends early would.
bool readOutput(const std::string& output, std::size_t limit, std::vector<uint8_t>& plain,
                std::string& why) {
    const int fd = openRegularFile(output.c_str(), why);
    if (fd < 0) {
        why = "cpx2cpi's output: " + why;
        return false;
    }
    std::string ignored;
    readAndClose(fd, limit, plain, ignored);
    return true;
}

} // namespace

bool unpackCompressed(const char* path, std::size_t limit, std::vector<uint8_t>& plain,
                      std::string& why) {
    if (!makeConverterFolder(why)) return false;
    const std::string output = std::string(converterFolder) + "/tempcpi";
    const int status = runProgram({"cpx2cpi", path, output, "q"});
    bool done = false;
    if (status < 0)
        why = "cpx2cpi cannot be run";
    else if (status > 0)
        why = "cpx2cpi ended with status " + std::to_string(status);
    else
        done = readOutput(output, limit, plain, why);
    removeConverterFolder();
    return done;
}

void removeConverterFolder() {
    if (!haveConverterFolder) return;
    const int saved = errno;
    const int dir = open(converterFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
        removeEntries(dir, folderDepth);
        close(dir);
    }
    rmdir(converterFolder);
    haveConverterFolder = 0;
    errno = saved;
}
