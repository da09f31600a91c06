// What the window and the console backend do alike, written once.
#pragma once

#include "platform/backend.h"

// A key from the real standard input, one character per key, for a backend whose screen is not
// open. The end of the input ends the program through end, with status 0.
KeyEvent standardInputKey(void (*end)(int status));

// Console text for the real standard output; text meant for the screen the text console has
// drawn there already.
void standardOutputText(const char* text, bool onScreen);

// The standard streams flushed and the display given back through close, then the end.
[[noreturn]] void closeAndExit(void (*close)(), int status);
