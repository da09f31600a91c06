// The editor's commands and keys, one row each. The keyboard dispatches by it, and the screen
// draws the menu bar, the marks of running commands and the menu's mouse regions from it.
#include "fileio/commands.h"
#include "app/app.h"
#include "edit/edit.h"
#include "platform/keys.h"
#include "screen/menu.h"
#include "screen/views.h"

namespace {

const Command commands[] = {
    // scan, mode, menu item, its column, needs a font set, what it does
    {scanUp, keyInGridMode, nullptr, 0, true, pixelCursorUp},
    {scanDown, keyInGridMode, nullptr, 0, true, pixelCursorDown},
    {scanLeft, keyInGridMode, nullptr, 0, true, pixelCursorLeft},
    {scanRight, keyInGridMode, nullptr, 0, true, pixelCursorRight},
    {scanSpace, keyInGridMode, nullptr, 0, true, invertPixelKey},
    {scanEnter, keyInGridMode, nullptr, 0, true, setPixelKey},
    {scanBackspace, keyInGridMode, nullptr, 0, true, clearPixelKey},

    {scanUp, keyInTableMode, nullptr, 0, true, characterUp},
    {scanDown, keyInTableMode, nullptr, 0, true, characterDown},
    {scanLeft, keyInTableMode, nullptr, 0, true, characterLeft},
    {scanRight, keyInTableMode, nullptr, 0, true, characterRight},

    {scanTab, keyInBothModes, nullptr, 0, true, switchMode},
    {scanPgDn, keyInBothModes, nullptr, 0, true, nextCodePage},
    {scanPgUp, keyInBothModes, nullptr, 0, true, prevCodePage},
    {scanHome, keyInBothModes, nullptr, 0, true, cycleHeightDown},
    {scanEnd, keyInBothModes, nullptr, 0, true, cycleHeightUp},

    // The menu bar's items, two shades apart.
    {scanF1, keyInBothModes, "1.new", 0, false, cmdNew},
    {scanF2, keyInBothModes, "2.save", 7, true, cmdSave},
    {scanF3, keyInBothModes, "3.load", 15, false, cmdLoad},
    {scanF4, keyInBothModes, "4.use", 23, true, cmdUse},
    {scanF5, keyInBothModes, "5.number", 30, true, cmdNumber},
    {scanF6, keyInBothModes, "6.newF", 40, true, cmdNewF},
    {scanF7, keyInBothModes, "7.newCP", 48, true, cmdNewCP},
    {scanF8, keyInBothModes, "8.delF", 57, true, cmdDelF},
    {scanF9, keyInBothModes, "9.delCP", 65, true, cmdDelCP},
    {scanF10, keyInBothModes, "10.end", 74, false, cmdEnd},
};

} // namespace

void installCommands() { commandTable = commands; }
