// The virtual terminal on standard input, taken for the editor: K_MEDIUMRAW keys, KD_GRAPHICS,
// VT_PROCESS switching and raw input, each given back as it was.
#pragma once

#include <csignal>

#include "platform/backends/vt/keys.h"

// Takes the terminal, after reading its keymap and lock keys into map and keys. False, with
// the terminal as it was and the reason in why, when standard input is no virtual terminal in
// front or may not be changed.
bool terminalOpen(ConsoleKeymap& map, ConsoleKeyState& keys, const char** why);
void terminalClose();
// Everything back at once, from a signal handler: only async-signal-safe calls.
void terminalRestoreNow();
int terminalFd();

// KD_TEXT while the console is lent to a program (its font can be changed only then), and
// KD_GRAPHICS again.
void terminalGraphics(bool on);

// The lock keys' lights as the editor's lock state has them.
void terminalSetLocks(bool capsLock, bool numLock);

// Switching virtual terminals: the kernel asks with a signal, and waits for the answer.
void terminalSignals(sigset_t* set); // the signals it asks with, let in only during a wait
bool terminalReleaseAsked();         // another terminal is to come to the front
bool terminalAcquireAsked();         // this one is in front again
void terminalReleased();             // the screen is given up: the switch may go on
void terminalAcquired();
// The keymap and its accents read afresh (loadkeys may have changed them while away).
void terminalReadKeymap(ConsoleKeymap& map);
void terminalSwitchTo(int number);
void terminalSwitchBy(int step); // to the next (1) or previous (-1) terminal in use
