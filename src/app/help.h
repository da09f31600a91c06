// The usage and the list of every key and mouse action: what --help prints, built from the
// command table so that the list cannot drift from what the keys do.
#pragma once

#include <string>
#include <vector>

extern const char* const versionText; // "vorla 1.3a"
// The key and mouse list, one line each, none wider than the box that F12 shows it in.
std::vector<std::string> keyHelpLines();
// One entry of the list: "  " and what is pressed, then from column 22 on what it does,
// broken at blanks and at each line feed onto lines that start at column 22, so that no line
// is wider than the box (a word too long for a whole line is cut).
std::vector<std::string> helpEntry(const std::string& what, const std::string& text);
// The usage, a blank line, then the key and mouse list.
std::string usageText();
// The same list in a box over the screen until any key; then the screen as it was.
void showKeyHelp();
