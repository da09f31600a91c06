// The emergency copy: the held font set, written where the user finds it again after the
// editor was ended by a signal with unsaved changes.
#pragma once

#include <string>
#include <vector>

// $XDG_STATE_HOME/vorla/recovery, or ~/.local/state/vorla/recovery; "" when neither is known.
std::string recoveryFolder();

struct RecoveryCopy {
    bool written = false; // complete on disk
    std::string path;     // the file written, or the last one tried
    bool beside = false;  // no private folder could be had: it lies beside the font file
    std::vector<std::string> passedOver; // each folder not used, with why
};

// Writes the held font set, named by the base name of fileName with the date and time (a
// console font as its own kind, "Lat15-Terminus16-20260131-142305.psf.gz"), into
// the first folder of these that is the user's alone (see PrivateFolder): the recovery folder;
// ~/.local/state/vorla/recovery, when XDG_STATE_HOME named another; a new folder in
// $XDG_RUNTIME_DIR. Where none is, the copy goes beside the font file as NAME.recovered
// (NAME.recovered.psf for a console font), or NAME.recovered-2 ... where that name is taken.
// A long NAME is shortened as in the folders, the endings kept.
RecoveryCopy writeRecoveryCopy();
