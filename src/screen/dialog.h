// The dialog box in the middle of the screen: prompts and message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// The bottom row of the box.
enum DialogStyle : uint16_t {
    dialogPlain = 0,  // a prompt's: shades only
    dialogAnyKey = 1, // "anykey": any key ends the box
    dialogYesNo = 2,  // "again?(y/n)": waits for y, or n or Esc
    dialogDrop = 3,   // "drop?(y/n)": the same, for dropping unsaved changes
};
enum DialogAnswer : uint16_t { answerYes = 0, answerNo = 1 };

void drawDialog(uint16_t colour, uint16_t style, const char* title);
// answerYes (always, unless the style waits for y or n) or answerNo. A reason, where given,
// stands under the text: the box grows down by a row for each 40 characters of it, broken at
// blanks, and is as before once answered.
uint16_t messageBox(const char* title, const char* text, uint16_t style, const char* reason = "");
// The result of an operation whose question the user left with Esc, or answered n where that
// ends it (a save that would lose something): nothing was done and nothing is to be shown.
// Never the number of a message.
constexpr int16_t promptEscaped = -1;
// Runs attempt until it gives 0 or promptEscaped or, shown its refusal (message, with
// messageReason under it) in a message box with this title and "again?(y/n)", the user answers
// n; the last attempt's result. first, where given, is the first try instead of attempt.
int16_t attemptUntilGivenUp(const char* title, int16_t (*attempt)(), int16_t (*first)() = nullptr);
// A message box as tall as its lines need and as wide as the screen, in the middle of it: the
// title and "anykey" in the frame, a line of text per row. Lines beyond what the screen holds
// (listBoxRows) are left out; each line is cut at listBoxColumns characters.
void drawListBox(const char* title, const std::vector<std::string>& lines);
constexpr int listBoxRows = 58;
constexpr int listBoxColumns = 78; // the 80 columns of the screen less the frame's two
// A message box of more than one line of text: the first in the box as messageBox shows it,
// each further one (cut at the box's width) on a row of its own as the box grows down, its
// bottom row coming under them. The screen under the grown part is put back before it returns.
uint16_t messageBoxOfLines(const char* title, const std::vector<std::string>& lines,
                           uint16_t style);
constexpr int boxTextColumns = 40; // a line of a message box, inside its frame
// Asks whether unsaved changes may be dropped: true for y. On n the box is taken away again
// and the screen is as it was.
bool askDropChanges();
// One word into a 256-byte buffer: wordCut when it did not fit (the buffer then holds its
// first 255 bytes), wordEscaped for Esc. tab gives Tab its meaning at this prompt.
WordRead prompt(const char* title, char* buffer, TabKey tab = nullptr);
// The same for an answer that is the whole line typed, blanks inside it kept (a file name).
WordRead promptLine(const char* title, char* buffer, TabKey tab = nullptr);
// Names offered at the prompt on the screen: the box grows down to list them, as many rows as
// the screen holds above the menu, and a last row telling how many more there are. The list
// goes again when the prompt ends, or with the next box drawn.
void showPromptChoices(const std::vector<std::string>& names);
// A typed word's value: its leading decimal number with an optional sign, modulo 65536;
// 0 when it does not begin with a number.
uint16_t wordValue(const char* word);
