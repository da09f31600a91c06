// The usage and the list of every key and mouse action: what --help prints, built from the
// command table so that the list cannot drift from what the keys do.
#pragma once

#include <string>
#include <vector>

extern const char* const versionText; // "vorla 1.3a"
// The key and mouse list, one line each, none wider than 78 characters.
std::vector<std::string> keyHelpLines();
// The usage, a blank line, then the key and mouse list.
std::string usageText();
// The same list in a box over the screen until any key; then the screen as it was.
void showKeyHelp();
