// The folder of VORLA's per-user state: recovery copies, prepared code pages.
#pragma once

#include <string>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

// $XDG_STATE_HOME (a relative value is ignored), else ~/.local/state: the folder that holds the
// state folder; "" when neither is known.
std::string stateBase();
// ~/.local/state whatever XDG_STATE_HOME says; "" without a home folder.
std::string homeStateBase();
// stateBase()/vorla; "" when there is none.
std::string stateFolder();

// A folder held open in which only the user can have put or changed anything: the user's own,
// writable by no one else, and reached without following a link.
class PrivateFolder {
  public:
    PrivateFolder() = default;
    PrivateFolder(PrivateFolder&& other) noexcept { *this = std::move(other); }
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    ~PrivateFolder();

    bool isOpen() const { return fd >= 0; }
    int fd = -1;
    std::string path;     // for the user: where it is, or where it was looked for
    std::string why;      // when not open: why not, with the path of the level it stopped at
    bool missing = false; // not open because a level does not exist
};

// base/vorla/sub: base is the user's choice and is followed as it is, made (for the user alone)
// where missing when `create`; from vorla down each level is opened relative to the one above
// with O_NOFOLLOW, made where missing when `create`, and checked: owner's own (root reads a
// user's) and writable by no one else.
PrivateFolder openStateFolder(const std::string& base, const char* sub, bool create,
                              uid_t owner = geteuid());

// A new folder of the user's alone under `parent`, named prefix followed by six random
// characters; parent itself must be the user's own and writable by no one else.
PrivateFolder freshPrivateFolder(const std::string& parent, const char* prefix);

// mkdir -p: every missing folder of the path, readable by the user alone, since what goes
// there is theirs. False with the reason when the path is not a folder in the end.
bool makePrivateFolders(const std::string& path, std::string& why);
