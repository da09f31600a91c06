#include "files/replace.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// Off, files are replaced through a hidden temporary name, as on file systems without unnamed
// files. Only the tests turn it off (tests/support/test_switches.h), to reach that way.
bool replaceUsesUnnamedFile = true;

namespace {

// The kernel's own bound on a chain of links.
constexpr int maxLinks = 40;
constexpr int nameTries = 100;

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset(int f = -1) {
        if (fd >= 0) close(fd);
        fd = f;
    }
};

bool fail(std::string& why, const char* text) {
    why = text;
    return false;
}
bool failErrno(std::string& why) { return fail(why, std::strerror(errno)); }

const char* const notRegular = "not a regular file";

// The folder that holds the file, and its name there, with every link on the way checked.
struct Target {
    Fd dir; // opened with O_PATH: it only anchors the calls below
    std::string name;
    bool exists = false;
    struct stat st {};
};

// Puts the components of path in front of the ones still to walk. A trailing slash asks for a
// folder: "." stands for it, so that the last component is never taken for a file.
void pushPath(const std::string& path, std::deque<std::string>& rest) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (!path.empty() && path.back() == '/') parts.push_back(".");
    rest.insert(rest.begin(), parts.begin(), parts.end());
}

int openRoot(const std::string& path) {
    return open(!path.empty() && path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The protected-symlinks rule, applied whatever the system's setting: in a sticky folder that
// anyone may write, only the user's links and the folder owner's are followed.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

bool followLink(Target& t, const std::string& name, const struct stat& link,
                std::deque<std::string>& rest, int& links, std::string& why) {
    struct stat folder;
    if (fstat(t.dir.fd, &folder) != 0) return failErrno(why);
    if (!mayFollow(folder, link)) return fail(why, "a link of another user in a shared folder");
    if (++links > maxLinks) {
        errno = ELOOP;
        return failErrno(why);
    }
    char text[PATH_MAX];
    const ssize_t n = readlinkat(t.dir.fd, name.c_str(), text, sizeof text);
    if (n < 0) return failErrno(why);
    if (n == 0 || std::size_t(n) == sizeof text) {
        errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return failErrno(why);
    }
    const std::string target(text, std::size_t(n));
    if (target[0] == '/') {
        t.dir.reset(openRoot(target));
        if (t.dir.fd < 0) return failErrno(why);
    }
    pushPath(target, rest);
    return true;
}

// Walks path one component at a time, as the kernel would, but judging every link itself;
// each folder is held open, so that nothing met on the way can be swapped behind the checks.
// A relative path starts from `from` (a folder's descriptor), or else the current folder.
// With `folderOnly` the last component is only named, never looked at nor followed.
bool resolve(const std::string& path, Target& t, std::string& why, int from = -1,
             bool folderOnly = false) {
    t.dir.reset(from >= 0 && !path.empty() && path[0] != '/'
                    ? openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                    : openRoot(path));
    if (t.dir.fd < 0) return failErrno(why);
    std::deque<std::string> rest;
    pushPath(path, rest);
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.front();
        rest.pop_front();
        const bool last = rest.empty();
        if (name == "." || name == "..") {
            if (last) return fail(why, notRegular);
            if (name == ".") continue;
        }
        if (last && folderOnly) {
            t.name = name;
            return true;
        }
        struct stat st;
        if (fstatat(t.dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last) return failErrno(why);
            t.name = name;
            t.exists = false;
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            if (!followLink(t, name, st, rest, links, why)) return false;
            continue;
        }
        if (last) {
            t.name = name;
            t.exists = true;
            t.st = st;
            return true;
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return failErrno(why);
        }
        // O_NOFOLLOW: a folder swapped for a link since fstatat is refused, not followed.
        const int next =
            openat(t.dir.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return failErrno(why);
        t.dir.reset(next);
    }
    return fail(why, notRegular); // "/" or "." alone
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    const uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// The permission bits and owner the new file takes, then its bytes, on the disk.
bool fill(int fd, const Target& t, const std::vector<uint8_t>& bytes) {
    mode_t mode;
    if (t.exists) {
        // Only a privileged user may give a file away; keeping at least the group is worth a
        // try, and failing both is no reason to refuse. The bits follow: a chown clears some.
        if (fchown(fd, t.st.st_uid, t.st.st_gid) != 0) {
            const int kept = fchown(fd, uid_t(-1), t.st.st_gid);
            (void)kept;
        }
        mode = t.st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    return fchmod(fd, mode) == 0 && writeAll(fd, bytes) && fsync(fd) == 0;
}

std::string hiddenName() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint8_t random[6];
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        const unsigned long seed =
            static_cast<unsigned long>(getpid()) ^ static_cast<unsigned long>(std::time(nullptr));
        for (std::size_t i = 0; i < sizeof random; i++)
            random[i] = uint8_t(seed >> (i * 5));
    }
    std::string name = ".vorla-";
    for (uint8_t r : random)
        name += letters[r % (sizeof letters - 1)];
    return name;
}

// Gives the complete unnamed file a name in the target's folder; false with errno.
bool nameUnnamed(int fd, const Target& t, const std::string& name) {
    if (linkat(fd, "", t.dir.fd, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    // AT_EMPTY_PATH needs a capability most users lack; the /proc name needs none.
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, proc, t.dir.fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A file that did not exist is created only where no other has appeared meanwhile.
bool moveInPlace(const Target& t, const std::string& from) {
    if (!t.exists) {
        if (renameat2(t.dir.fd, from.c_str(), t.dir.fd, t.name.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS) return false;
    }
    return renameat(t.dir.fd, from.c_str(), t.dir.fd, t.name.c_str()) == 0;
}

// A name of its own for a new file, only where nothing has it: false with errno (EEXIST when
// taken). Neither way follows a link that has the name.
bool nameNew(const Target& t, const std::string& from) {
    if (renameat2(t.dir.fd, from.c_str(), t.dir.fd, t.name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (linkat(t.dir.fd, from.c_str(), t.dir.fd, t.name.c_str(), 0) != 0) return false;
    unlinkat(t.dir.fd, from.c_str(), 0);
    return true;
}

bool moveOrRemove(const Target& t, const std::string& temp, std::string& why) {
    if (moveInPlace(t, temp)) return true;
    failErrno(why);
    unlinkat(t.dir.fd, temp.c_str(), 0);
    return false;
}

enum class Unnamed { done, failed, unavailable };

// The new file has no name until it is complete on the disk, so that a save killed at any
// moment leaves nothing behind.
Unnamed replaceUnnamed(const Target& t, const std::vector<uint8_t>& bytes, std::string& why) {
    if (!replaceUsesUnnamedFile) return Unnamed::unavailable;
    Fd fd(openat(t.dir.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.fd < 0) return Unnamed::unavailable;
    if (!fill(fd.fd, t, bytes)) {
        failErrno(why);
        return Unnamed::failed;
    }
    if (!t.exists) {
        // No name to replace: the file's own name is the only one it ever has.
        if (nameUnnamed(fd.fd, t, t.name)) return Unnamed::done;
        if (errno == EEXIST) {
            failErrno(why);
            return Unnamed::failed;
        }
        return Unnamed::unavailable;
    }
    // A link cannot replace a name; a rename can, so the file is named beside the target
    // first, complete and synced, and only then renamed over it.
    for (int i = 0; i < nameTries; i++) {
        const std::string temp = hiddenName();
        if (nameUnnamed(fd.fd, t, temp))
            return moveOrRemove(t, temp, why) ? Unnamed::done : Unnamed::failed;
        if (errno != EEXIST) return Unnamed::unavailable;
    }
    failErrno(why);
    return Unnamed::failed;
}

// The bytes in a new file under a hidden name beside the target; false with the reason.
bool writeHidden(const Target& t, const std::vector<uint8_t>& bytes, std::string& temp,
                 std::string& why) {
    Fd fd;
    for (int i = 0; i < nameTries && fd.fd < 0; i++) {
        temp = hiddenName();
        fd.reset(openat(t.dir.fd, temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
        if (fd.fd < 0 && errno != EEXIST) return failErrno(why);
    }
    if (fd.fd < 0) return failErrno(why);
    bool ok = fill(fd.fd, t, bytes);
    if (!ok) failErrno(why);
    const int closed = close(fd.fd);
    fd.fd = -1;
    if (ok && closed != 0) ok = failErrno(why);
    if (!ok) unlinkat(t.dir.fd, temp.c_str(), 0);
    return ok;
}

// Where there are no unnamed files: beside the target under a hidden name, then renamed.
bool replaceNamed(const Target& t, const std::vector<uint8_t>& bytes, std::string& why) {
    std::string temp;
    return writeHidden(t, bytes, temp, why) && moveOrRemove(t, temp, why);
}

void syncFolder(const Target& t) {
    const int dir = openat(t.dir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

} // namespace

namespace {

bool replaceFrom(int from, const std::string& path, const std::vector<uint8_t>& bytes,
                 std::string& why) {
    if (path.empty()) {
        errno = ENOENT;
        return failErrno(why);
    }
    Target t;
    if (!resolve(path, t, why, from)) return false;
    if (t.exists && !S_ISREG(t.st.st_mode)) return fail(why, notRegular);
    // A rename needs only the folder; the file's own bits decide, as writing in place would.
    if (t.exists &&
        faccessat(t.dir.fd, t.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return failErrno(why);

    switch (replaceUnnamed(t, bytes, why)) {
    case Unnamed::done:
        break;
    case Unnamed::failed:
        return false;
    case Unnamed::unavailable:
        if (!replaceNamed(t, bytes, why)) return false;
        break;
    }
    // The rename itself reaches the disk with the folder; the new file is in place either way.
    syncFolder(t);
    return true;
}

} // namespace

bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why) {
    return replaceFrom(-1, path, bytes, why);
}

bool replaceFileIn(int folder, const std::string& name, const std::vector<uint8_t>& bytes,
                   std::string& why) {
    return replaceFrom(folder, name, bytes, why);
}

int openFolderOf(const std::string& path, std::string& why) {
    if (path.empty()) {
        errno = ENOENT;
        failErrno(why);
        return -1;
    }
    Target t;
    if (!resolve(path, t, why, -1, true)) return -1;
    const int fd = t.dir.fd;
    t.dir.fd = -1;
    return fd;
}

NewFile createFileIn(int folder, const std::string& name, const std::vector<uint8_t>& bytes,
                     std::string& why) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        fail(why, notRegular);
        return NewFile::failed;
    }
    Target t; // a file that does not exist: the new one takes the bits a new file gets
    t.dir.reset(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (t.dir.fd < 0) {
        failErrno(why);
        return NewFile::failed;
    }
    t.name = name;
    const auto refused = [&why] {
        const bool taken = errno == EEXIST;
        failErrno(why);
        return taken ? NewFile::taken : NewFile::failed;
    };
    if (replaceUsesUnnamedFile) {
        Fd fd(openat(t.dir.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (fd.fd >= 0) {
            if (!fill(fd.fd, t, bytes)) return refused();
            if (nameUnnamed(fd.fd, t, name)) {
                syncFolder(t);
                return NewFile::written;
            }
            if (errno == EEXIST) return refused();
            // No way to name it here: the named way below.
        }
    }
    std::string temp;
    if (!writeHidden(t, bytes, temp, why)) return NewFile::failed;
    if (!nameNew(t, temp)) {
        const NewFile result = refused();
        unlinkat(t.dir.fd, temp.c_str(), 0);
        return result;
    }
    syncFolder(t);
    return NewFile::written;
}

int openRegularFile(const char* path, std::string& why) {
    // Looked at before it is opened: opening a device can act on it.
    struct stat before;
    if (stat(path, &before) != 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(before.st_mode)) {
        why = S_ISDIR(before.st_mode) ? std::strerror(EISDIR) : notRegular;
        return -1;
    }
    // O_NONBLOCK: should a FIFO take the file's place meanwhile, the open does not wait for it.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev ||
        st.st_ino != before.st_ino) {
        close(fd);
        why = notRegular;
        return -1;
    }
    // Reads of a regular file never wait; the flag only mattered for the open.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool readAndClose(int fd, std::size_t limit, std::vector<uint8_t>& data, std::string& why) {
    data.clear();
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        data.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
    bool ok = true;
    uint8_t buf[65536];
    while (data.size() < limit) {
        const ssize_t n = read(fd, buf, std::min(sizeof buf, limit - data.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = failErrno(why);
        if (n <= 0) break;
        data.insert(data.end(), buf, buf + n);
    }
    close(fd);
    return ok;
}

bool sizeIsPast(int fd, std::size_t most) {
    struct stat st;
    return fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > most;
}

bool readRegularFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& data,
                     std::string& why) {
    data.clear();
    const int fd = openRegularFile(path.c_str(), why);
    return fd >= 0 && readAndClose(fd, limit, data, why);
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }
