// The modes of a Linux virtual terminal that a program taking it changes, and that a killed
// one leaves changed: the keyboard's, the terminal settings and the switching of terminals.
// The console backend tells which it found; `vorla --restore-console` gives them back.
#pragma once

#include <string>

#include <linux/vt.h>
#include <termios.h>

struct ConsoleModes {
    int terminal = 0; // N of /dev/ttyN
    int keyboard = 0; // KDGKBMODE's: K_XLATE, K_UNICODE, ...
    termios settings{};
    vt_mode switching{};
};

// The modes of the terminal the console backend holds, as they were before it took it;
// nullptr while it holds none. The backend sets them (nullptr when it gives the terminal back).
const ConsoleModes* consoleModesTaken();
void setConsoleModesTaken(const ConsoleModes* modes);
// What else is undone as the backend gives the terminal back, on every way out, a crash's
// handler included: so nothing but async-signal-safe calls. nullptr for nothing.
void setConsoleGivenBack(void (*hook)());
// Called by the backend as it gives the terminal back.
void consoleGivenBack();

// N of a word that names a virtual terminal, "/dev/ttyN" or "N" with N from 1 to 63 written
// without a leading zero; 0 for any other word.
int virtualTerminalNumber(const std::string& word);

// What terminal N is given back: the noted keyboard mode where it is one that types (K_XLATE,
// K_UNICODE), else K_UNICODE; the noted settings, else the kernel's own for a new console;
// always VT_AUTO, since the program that asked for VT_PROCESS is gone.
ConsoleModes modesToGiveBack(const ConsoleModes* noted, int terminal);

// Whether this process may change the modes of the terminal on fd (the kernel lets only a
// program on that terminal, or root, change them): 0, or the error the kernel gives. Nothing
// changes.
int mayChangeConsole(int fd);

// The terminal on fd given back: KD_TEXT, then the modes, then what was typed meanwhile
// dropped, then its font and palette set again as they are, so that the screen is drawn anew.
// 0, or the error of the first step that failed with that step's name in *step.
int giveConsoleBack(int fd, const ConsoleModes& modes, const char** step);
