// Start-up, the main loop, the keyboard, the mouse and the way out.
#pragma once

#include <cstdint>
#include <string>

// The whole program; returns its exit status where it ends before the main loop.
int vorlaMain(int argc, char** argv);
[[noreturn]] void runEditor();
void handleKey();
void handleMouse();
// Ends the program with status 0, unless the user keeps unsaved changes when asked.
void cmdEnd();
// vorla --restore-console [TTY], handed the words after the option: the virtual terminal
// given back as its note says (app/restore_console.cpp). The exit status; 1 with a line on
// standard error for a word that names no virtual terminal, one of another user's, or one that
// cannot be given back.
int restoreConsole(int count, char** words);

// The window's title, from the file name and whether it has unsaved changes; shown after
// every pass of the main loop.
std::string windowTitle();
void showWindowTitle();

// Hands the editor's command table, and its test for unsaved changes, to the screen (start-up,
// and tests that draw the menu or the status row).
void installCommands();

// The keys of the two modes (app/keyboard.cpp), each a row of the command table.
void pixelCursorUp();
void pixelCursorDown();
void pixelCursorLeft();
void pixelCursorRight();
void invertPixelKey();
void setPixelKey();
void clearPixelKey();
void characterUp();
void characterDown();
void characterLeft();
void characterRight();
void switchMode();

// The current character made current by a key: the three grids and the table's two cells.
void selectCharacter(int n);

// A character as the title names it: itself, or "U+0020" where it shows nothing by itself.
std::string characterName(char32_t u);

// A line of the title that says what a key did ("é to 4 code pages"), in place of where the
// current character stands elsewhere, while the editor stands where it was said and until the
// next key or mouse button.
void setTitleNotice(std::string text);
void clearTitleNotice();

// The keys of the pack's code pages (app/pack_keys.cpp): the current glyph to every other code
// page that holds its character, at the current height or at every height, and the next
// character whose glyph differs between the pages that hold it.
void giveGlyphKey();
void giveGlyphAllHeightsKey();
void nextDifferingKey();

// The keys of the reference font (app/reference_keys.cpp): the next character whose glyph at
// the current height differs from the reference's, and the reference's glyph taken into the
// current one. Each says in the title why it did nothing.
void nextUnlikeReferenceKey();
void takeReferenceKey();
