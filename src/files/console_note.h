// The note the editor leaves of a virtual terminal's modes as it found them, so that
// `vorla --restore-console` can give them back should the editor be killed: the file ttyN in
// the runtime folder's vorla/console ($XDG_RUNTIME_DIR), else in the state folder's.
#pragma once

#include "files/state_folder.h"
#include "platform/console_modes.h"

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// Larger than any note; a file larger is none.
constexpr std::size_t consoleNoteLimit = 1024;

// The note's text: a line naming it, then one a mode, every number in decimal.
std::string consoleNoteText(const ConsoleModes& modes);
// The modes from a note's text; false for a text that is not one whole note, or holds a number
// out of its field's range.
bool readConsoleNoteText(std::string_view text, ConsoleModes& modes);

// At start on the console: the modes noted for the terminal, replacing an older note. False
// with the reason where no folder of the user's alone takes it.
bool noteConsoleModes(const ConsoleModes& modes, std::string& why);
// The note written at start removed, as the editor gives the terminal back itself; only
// async-signal-safe calls.
void forgetConsoleNote();

struct ConsoleNote {
    bool found = false;
    ConsoleModes modes;
    std::string path;                    // the note used, for the user
    std::vector<std::string> passedOver; // "PATH: why" of each note or folder not trusted
    PrivateFolder folder;                // where it lies, held open to remove it
};
// The note of terminal N that `owner` left: looked for in their runtime folders, then their
// state folders, each one of owner's alone; the first note there that is owner's own regular
// file, writable by no one else, no larger than the limit and whole is the one.
ConsoleNote findConsoleNote(int terminal, uid_t owner);
// A note used is spent: the terminal is as it says now.
void removeConsoleNote(const ConsoleNote& note);
