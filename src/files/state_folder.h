// The folder of VORLA's per-user state: recovery copies, prepared code pages.
#pragma once

#include <string>

// $XDG_STATE_HOME/vorla (a relative value is ignored), else ~/.local/state/vorla; "" when
// neither is known.
std::string stateFolder();
// mkdir -p: every missing folder of the path, readable by the user alone, since what goes
// there is theirs. False with the reason when the path is not a folder in the end.
bool makePrivateFolders(const std::string& path, std::string& why);
