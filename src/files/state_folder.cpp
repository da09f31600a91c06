#include "files/state_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const stateName = "vorla";
constexpr mode_t privateMode = 0700;
constexpr mode_t othersMayWrite = S_IWGRP | S_IWOTH;

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

bool refuse(PrivateFolder& f, const std::string& path, const std::string& why) {
    f.why = path + ": " + why;
    if (f.fd >= 0) close(f.fd);
    f.fd = -1;
    return false;
}

// What is in a folder of the user's own that no one else may write was put there by the user.
bool checkPrivate(PrivateFolder& f, const std::string& path, uid_t owner) {
    struct stat st;
    if (fstat(f.fd, &st) != 0) return refuse(f, path, std::strerror(errno));
    if (st.st_uid != owner) return refuse(f, path, "owned by another user");
    if (st.st_mode & othersMayWrite) return refuse(f, path, "others may write to it");
    return true;
}

// The level `name` inside the open folder, in its place.
bool enter(PrivateFolder& f, const char* name, bool create, uid_t owner) {
    const std::string path = f.path + "/" + name;
    if (create && mkdirat(f.fd, name, privateMode) != 0 && errno != EEXIST)
        return refuse(f, path, std::strerror(errno));
    const int next = openat(f.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
        const int error = errno;
        struct stat st;
        const bool link = fstatat(f.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        f.missing = error == ENOENT;
        f.path = path;
        return refuse(f, path, link ? "a symbolic link" : std::strerror(error));
    }
    close(f.fd);
    f.fd = next;
    f.path = path;
    return checkPrivate(f, path, owner);
}

} // namespace

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) close(fd);
        fd = other.fd;
        other.fd = -1;
        path = std::move(other.path);
        why = std::move(other.why);
        missing = other.missing;
    }
    return *this;
}

PrivateFolder::~PrivateFolder() {
    if (fd >= 0) close(fd);
}

std::string stateBase() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return state;
    return homeStateBase();
}

std::string homeStateBase() {
    const std::string home = homeFolder();
    return home.empty() ? "" : home + "/.local/state";
}

std::string stateFolder() {
    const std::string base = stateBase();
    return base.empty() ? "" : base + "/" + stateName;
}

PrivateFolder openStateFolder(const std::string& base, const char* sub, bool create, uid_t owner) {
    PrivateFolder f;
    f.path = base;
    if (base.empty()) {
        f.why = "no home folder for the state";
        return f;
    }
    std::string why;
    if (create && !makePrivateFolders(base, why)) {
        f.why = why;
        return f;
    }
    f.fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f.fd < 0) {
        f.missing = errno == ENOENT;
        refuse(f, base, std::strerror(errno));
        return f;
    }
    if (enter(f, stateName, create, owner)) enter(f, sub, create, owner);
    return f;
}

PrivateFolder freshPrivateFolder(const std::string& parent, const char* prefix) {
    PrivateFolder f;
    f.path = parent;
    if (parent.empty() || parent[0] != '/') {
        f.why = "no such folder";
        return f;
    }
    f.fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f.fd < 0) {
        refuse(f, parent, std::strerror(errno));
        return f;
    }
    if (!checkPrivate(f, parent, geteuid())) return f;
    std::string name = parent + "/" + prefix + "XXXXXX";
    // The parent is the user's alone, so the name mkdtemp made is still its folder.
    if (!mkdtemp(name.data())) {
        refuse(f, parent, std::strerror(errno));
        return f;
    }
    enter(f, name.c_str() + parent.size() + 1, false, geteuid());
    return f;
}

bool makePrivateFolders(const std::string& path, std::string& why) {
    for (std::size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), privateMode) != 0 && errno != EEXIST) {
            why = part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = path + ": not a folder";
        return false;
    }
    return true;
}
