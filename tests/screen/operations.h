// A table of screen operations: the full redraw, every mode of every view, the code-page and
// height operations and the redraw each command ends with. The headless tests compare the
// picture after each with a reference drawing; the window test compares the window with the
// picture after each, so that a frame that leaves out a changed part shows.
#pragma once

#include "test_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace screenops {

using Page = PageSpec;

struct Operation {
    std::string name;
    std::vector<Page> pages; // the font set it starts with; none when empty
    void (*prepare)();       // the editor state before it, or nullptr
    void (*apply)();         // the operation
    std::string typed;       // what its dialogs read, '\n' for Enter, \x01 for fileDir()/
};

const std::vector<Operation>& operations();

// A fresh start for an operation: the font set built, the editor state as the table wants
// it, the whole screen drawn by the full redraw. The screen must be open.
void start(const Operation& op);
// What the operation's dialogs read, its file names in fileDir().
std::string typedText(const Operation& op);
// Undoes what an operation's preparation changed outside the editor (the search path).
void finish();

// Where the operations keep their files; made on first use and removed by removeFiles.
std::string fileDir();
void removeFiles();

} // namespace screenops
