// The editor's commands and keys, one row each. The keyboard dispatches by it, and the screen
// draws the menu bar, the marks of running commands and the menu's mouse regions from it.
#include "fileio/commands.h"
#include "app/app.h"
#include "app/help.h"
#include "edit/edit.h"
#include "edit/glyph.h"
#include "edit/history.h"
#include "platform/keys.h"
#include "screen/layout.h"
#include "screen/menu.h"
#include "screen/text_line.h"
#include "screen/views.h"

namespace {

const char* const shiftHelp = "shift the glyph one pixel that way";

const Command commands[] = {
    // scan, mode, menu item, its column, needs a font set, what it does, its help
    {scanUp, keyInGridMode, nullptr, 0, true, pixelCursorUp,
     "pixel cursor up (wraps within the column)"},
    {scanDown, keyInGridMode, nullptr, 0, true, pixelCursorDown, "pixel cursor down"},
    {scanLeft, keyInGridMode, nullptr, 0, true, pixelCursorLeft,
     "pixel cursor left (wraps within the row)"},
    {scanRight, keyInGridMode, nullptr, 0, true, pixelCursorRight, "pixel cursor right"},
    {scanSpace, keyInGridMode, nullptr, 0, true, invertPixelKey,
     "invert the pixel under the cursor"},
    {scanEnter, keyInGridMode, nullptr, 0, true, setPixelKey, "set the pixel"},
    {scanBackspace, keyInGridMode, nullptr, 0, true, clearPixelKey, "clear the pixel"},

    {scanUp, keyInTableMode, nullptr, 0, true, characterUp,
     "character 16 back (wraps within the column)"},
    {scanDown, keyInTableMode, nullptr, 0, true, characterDown, "character 16 on"},
    {scanLeft, keyInTableMode, nullptr, 0, true, characterLeft,
     "previous character (0 goes to 255)"},
    {scanRight, keyInTableMode, nullptr, 0, true, characterRight, "next character (255 goes to 0)"},

    {scanTab, keyInBothModes, nullptr, 0, true, switchMode,
     "switch between grid mode and table mode"},
    {scanPgDn, keyInBothModes, nullptr, 0, true, nextCodePage, "next code page"},
    {scanPgUp, keyInBothModes, nullptr, 0, true, prevCodePage, "previous code page"},
    {scanHome, keyInBothModes, nullptr, 0, true, cycleHeightDown,
     "height down: 16, 14, 8, 16 ... (heights the page has)"},
    {scanEnd, keyInBothModes, nullptr, 0, true, cycleHeightUp, "height up: 8, 14, 16, 8 ..."},

    // Ctrl+letter keys, with the character they type and the modifiers held.
    {scanZ, keyInBothModes, nullptr, 0, true, cmdUndo, "undo the last change", ctrlChar('Z'),
     modCtrl},
    {scanY, keyInBothModes, nullptr, 0, true, cmdRedo, "redo the change undone last", ctrlChar('Y'),
     modCtrl},
    {scanZ, keyInBothModes, nullptr, 0, true, cmdRedo, "redo the change undone last", ctrlChar('Z'),
     modCtrl | modShift},

    // Glyph work on the current glyph at the current height.
    {scanC, keyInBothModes, nullptr, 0, true, cmdCopyGlyph,
     "copy the glyph, onto the desktop clipboard too", ctrlChar('C'), modCtrl},
    {scanX, keyInBothModes, nullptr, 0, true, cmdCutGlyph, "copy the glyph, then clear it",
     ctrlChar('X'), modCtrl},
    {scanV, keyInBothModes, nullptr, 0, true, cmdPasteGlyph,
     "paste the glyph copied, or a newer glyph text", ctrlChar('V'), modCtrl},
    {scanC, keyInBothModes, nullptr, 0, true, cmdCopyFont, "copy all 256 glyphs of this height",
     ctrlChar('C'), modCtrl | modShift},
    {scanV, keyInBothModes, nullptr, 0, true, cmdPasteFont,
     "paste the 256 glyphs copied into this height", ctrlChar('V'), modCtrl | modShift},
    // One entry of the help for the four: the list fills the screen.
    {scanCtrlUp, keyInBothModes, nullptr, 0, true, cmdShiftGlyphUp, shiftHelp},
    {scanCtrlDown, keyInBothModes, nullptr, 0, true, cmdShiftGlyphDown, shiftHelp},
    {scanCtrlLeft, keyInBothModes, nullptr, 0, true, cmdShiftGlyphLeft, shiftHelp},
    {scanCtrlRight, keyInBothModes, nullptr, 0, true, cmdShiftGlyphRight, shiftHelp},
    {scanL, keyInBothModes, nullptr, 0, true, cmdFlipLeftRight, "flip the glyph left to right",
     ctrlChar('L'), modCtrl},
    {scanT, keyInBothModes, nullptr, 0, true, cmdFlipTopBottom, "flip the glyph top to bottom",
     ctrlChar('T'), modCtrl},
    {scanI, keyInBothModes, nullptr, 0, true, cmdInvertGlyph, "invert every pixel of the glyph",
     ctrlChar('I'), modCtrl},
    {scanDel, keyInBothModes, nullptr, 0, true, cmdClearGlyph, "clear the glyph"},
    // The same character in the other code pages of the set.
    {scanG, keyInBothModes, nullptr, 0, true, giveGlyphKey,
     "give the glyph to each code page holding its character", ctrlChar('G'), modCtrl},
    {scanG, keyInBothModes, nullptr, 0, true, giveGlyphAllHeightsKey,
     "the same, at every height of the code page", ctrlChar('G'), modCtrl | modShift},
    {scanD, keyInBothModes, nullptr, 0, true, nextDifferingKey,
     "next character that another code page draws otherwise", ctrlChar('D'), modCtrl},
    // A second font beside the set, never written.
    {scanR, keyInBothModes, nullptr, 0, true, cmdReference,
     "hold a font file as the reference; again: let it go", ctrlChar('R'), modCtrl},
    {scanD, keyInBothModes, nullptr, 0, true, nextUnlikeReferenceKey,
     "next character that the reference draws otherwise", ctrlChar('D'), modCtrl | modShift},
    {scanR, keyInBothModes, nullptr, 0, true, takeReferenceKey,
     "take the reference's glyph into this one", ctrlChar('R'), modCtrl | modShift},
    {scanS, keyInBothModes, nullptr, 0, true, cmdSaveAtOnce,
     "save to the file's own name at once (a new set: as F2)", ctrlChar('S'), modCtrl},
    {scanF11, keyInBothModes, nullptr, 0, true, cmdTextLine,
     "text set in the font; F11 again: other text; Esc: away"},
    // Told with F11, for the list's room.
    {scanEsc, keyInBothModes, nullptr, 0, true, hideTextLine, nullptr},
    {scanF12, keyInBothModes, nullptr, 0, false, showKeyHelp, "this list, until any key"},

    // The menu bar's items, two shades apart.
    {scanF1, keyInBothModes, "1.new", 0, false, cmdNew, "\"new\": a new font set"},
    {scanF2, keyInBothModes, "2.save", 7, true, cmdSave, "\"save\": write the font set to a file"},
    {scanF3, keyInBothModes, "3.load", 15, false, cmdLoad, "\"load\": read a font file"},
    {scanF4, keyInBothModes, "4.use", 23, true, cmdUse,
     "\"use\": save, then hand the code page to the console"},
    {scanF5, keyInBothModes, "5.number", 30, true, cmdNumber, "\"number\": renumber the code page"},
    {scanF6, keyInBothModes, "6.newF", 40, true, cmdNewF, "\"newF\": add a font"},
    {scanF7, keyInBothModes, "7.newCP", 48, true, cmdNewCP, "\"newCP\": add a code page"},
    {scanF8, keyInBothModes, "8.delF", 57, true, cmdDelF,
     "\"delF\": remove the font of this height"},
    {scanF9, keyInBothModes, "9.delCP", 65, true, cmdDelCP, "\"delCP\": remove the code page"},
    {scanF10, keyInBothModes, "10.end", 74, false, cmdEnd, "\"end\": end the editor"},
};

} // namespace

void installCommands() {
    commandTable = commands;
    setUnsavedTest(fontSetModified);
}
