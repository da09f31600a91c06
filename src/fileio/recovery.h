// The emergency copy: the held font set, written where the user finds it again after the
// editor was ended by a signal with unsaved changes.
#pragma once

#include <string>

// $XDG_STATE_HOME/vorla/recovery, or ~/.local/state/vorla/recovery; "" when neither is known.
std::string recoveryFolder();
// Writes the held font set into that folder, named by the base name of fileName with the date
// and time. path is the file written (or tried); true when it is complete on disk.
bool writeRecoveryCopy(std::string& path);
