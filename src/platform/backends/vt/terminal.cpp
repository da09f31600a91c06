#include "platform/backends/vt/terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/backend_choice.h"
#include "platform/console_modes.h"

namespace {

constexpr int releaseSignal = SIGUSR1;
constexpr int acquireSignal = SIGUSR2;

int fd = -1;
int number; // N of /dev/ttyN
// What was there before, given back at the end.
termios savedTermios;
int savedKeyboardMode;
int savedDisplayMode;
vt_mode savedVtMode;
unsigned char savedLeds;
bool termiosSet, keyboardSet, displaySet, vtModeSet, ledsSet;
ConsoleModes found; // what a note tells, should the editor be killed
struct sigaction savedRelease, savedAcquire;

volatile std::sig_atomic_t releaseAsked, acquireAsked;

extern "C" void onSwitchSignal(int signal) {
    if (signal == releaseSignal)
        releaseAsked = 1;
    else
        acquireAsked = 1;
}

// The tables are read in the keyboard's own mode: K_MEDIUMRAW hides the Unicode entries.
void readKeymap(ConsoleKeymap& map) {
    for (int t = 0; t < keymapTables; t++) {
        for (int k = 0; k < keymapKeys; k++) {
            kbentry e{static_cast<unsigned char>(t), static_cast<unsigned char>(k), 0};
            map.entry[t][k] = ioctl(fd, KDGKBENT, &e) == 0 ? e.kb_value : K_HOLE;
        }
    }
    kbdiacrsuc accents{};
    map.accentCount = 0;
    if (ioctl(fd, KDGKBDIACRUC, &accents) == 0) {
        map.accentCount = static_cast<int>(std::min<unsigned>(accents.kb_cnt, 256));
        for (int i = 0; i < map.accentCount; i++)
            map.accents[i] = {accents.kbdiacruc[i].diacr, accents.kbdiacruc[i].base,
                              accents.kbdiacruc[i].result};
    }
    bool wanted[256] = {};
    for (const auto& table : map.entry)
        for (const uint16_t v : table)
            if (v < 0xF000 && KTYP(v) == KT_FN) wanted[KVAL(v)] = true;
    for (int i = 0; i < 256; i++) {
        map.strings[i].clear();
        if (!wanted[i]) continue;
        kbsentry s{};
        s.kb_func = static_cast<unsigned char>(i);
        if (ioctl(fd, KDGKBSENT, &s) == 0)
            map.strings[i].assign(
                reinterpret_cast<const char*>(s.kb_string),
                strnlen(reinterpret_cast<const char*>(s.kb_string), sizeof s.kb_string));
    }
}

bool frontTerminal() {
    vt_stat state{};
    return ioctl(fd, VT_GETSTATE, &state) == 0 && state.v_active == number;
}

} // namespace

bool terminalOpen(ConsoleKeymap& map, ConsoleKeyState& keys, const char** why) {
    const std::string name = virtualTerminalName(STDIN_FILENO);
    *why = "standard input is no virtual terminal";
    if (name.empty()) return false;
    number = std::stoi(name.substr(std::strlen("/dev/tty")));
    fd = STDIN_FILENO;
    termiosSet = keyboardSet = displaySet = vtModeSet = ledsSet = false;
    releaseAsked = 0;
    acquireAsked = 0;
    *why = "the virtual terminal is not the one in front";
    if (!frontTerminal()) {
        fd = -1;
        return false;
    }
    *why = "the virtual terminal's modes cannot be read";
    if (tcgetattr(fd, &savedTermios) != 0 || ioctl(fd, KDGKBMODE, &savedKeyboardMode) != 0 ||
        ioctl(fd, KDGETMODE, &savedDisplayMode) != 0 || ioctl(fd, VT_GETMODE, &savedVtMode) != 0 ||
        ioctl(fd, KDGKBLED, &savedLeds) != 0) {
        fd = -1;
        return false;
    }
    found = {number, savedKeyboardMode, savedTermios, savedVtMode};
    readKeymap(map);
    keys = ConsoleKeyState{};
    keys.capsLock = savedLeds & K_CAPSLOCK;
    keys.numLock = savedLeds & K_NUMLOCK;

    struct sigaction action {};
    action.sa_handler = onSwitchSignal;
    sigemptyset(&action.sa_mask);
    sigaction(releaseSignal, &action, &savedRelease);
    sigaction(acquireSignal, &action, &savedAcquire);

    // Changing the modes needs the terminal to be ours (our controlling terminal).
    vt_mode mode{};
    mode.mode = VT_PROCESS;
    mode.relsig = releaseSignal;
    mode.acqsig = acquireSignal;
    bool ok = (vtModeSet = ioctl(fd, VT_SETMODE, &mode) == 0) &&
              (displaySet = ioctl(fd, KDSETMODE, KD_GRAPHICS) == 0) &&
              (keyboardSet = ioctl(fd, KDSKBMODE, K_MEDIUMRAW) == 0);
    if (ok) {
        // Key numbers as bytes: no signal keys, no flow control, no line ends turned, no echo.
        termios raw = savedTermios;
        raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                         IUCLC | IMAXBEL);
        raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ok = termiosSet = tcsetattr(fd, TCSAFLUSH, &raw) == 0;
    }
    if (ok) setConsoleModesTaken(&found);
    if (!ok) {
        *why = "the virtual terminal's modes may not be changed (it is not this session's own)";
        terminalClose();
        return false;
    }
    return true;
}

void terminalRestoreNow() {
    if (fd < 0) return;
    setConsoleModesTaken(nullptr);
    consoleGivenBack();
    if (keyboardSet) ioctl(fd, KDSKBMODE, savedKeyboardMode);
    if (ledsSet) ioctl(fd, KDSKBLED, savedLeds);
    if (displaySet) ioctl(fd, KDSETMODE, savedDisplayMode);
    if (vtModeSet) ioctl(fd, VT_SETMODE, &savedVtMode);
    if (termiosSet) tcsetattr(fd, TCSANOW, &savedTermios);
    // Key numbers typed but not read would reach the shell as text.
    tcflush(fd, TCIFLUSH);
    keyboardSet = ledsSet = displaySet = vtModeSet = termiosSet = false;
    fd = -1;
}

void terminalClose() {
    if (fd < 0) return;
    terminalRestoreNow();
    sigaction(releaseSignal, &savedRelease, nullptr);
    sigaction(acquireSignal, &savedAcquire, nullptr);
}

int terminalFd() { return fd; }

void terminalGraphics(bool on) {
    if (fd >= 0) ioctl(fd, KDSETMODE, on ? KD_GRAPHICS : KD_TEXT);
}

void terminalSetLocks(bool capsLock, bool numLock) {
    if (fd < 0) return;
    const unsigned char leds =
        static_cast<unsigned char>((savedLeds & ~(K_CAPSLOCK | K_NUMLOCK)) |
                                   (capsLock ? K_CAPSLOCK : 0) | (numLock ? K_NUMLOCK : 0));
    ledsSet = ioctl(fd, KDSKBLED, leds) == 0 || ledsSet;
}

void terminalSignals(sigset_t* set) {
    sigaddset(set, releaseSignal);
    sigaddset(set, acquireSignal);
}

bool terminalReleaseAsked() { return releaseAsked; }
bool terminalAcquireAsked() { return acquireAsked; }

void terminalReleased() {
    releaseAsked = 0;
    if (fd >= 0) ioctl(fd, VT_RELDISP, 1);
}

void terminalAcquired() {
    acquireAsked = 0;
    if (fd >= 0) ioctl(fd, VT_RELDISP, VT_ACKACQ);
}

void terminalReadKeymap(ConsoleKeymap& map) {
    if (fd < 0 || !keyboardSet) return;
    // In the keyboard's own mode for a moment: K_MEDIUMRAW hides the Unicode entries. What was
    // typed meanwhile came as text, not key numbers, and goes.
    ioctl(fd, KDSKBMODE, savedKeyboardMode);
    readKeymap(map);
    ioctl(fd, KDSKBMODE, K_MEDIUMRAW);
    tcflush(fd, TCIFLUSH);
}

void terminalSwitchTo(int n) {
    if (fd >= 0 && n != number) ioctl(fd, VT_ACTIVATE, n);
}

void terminalSwitchBy(int step) {
    vt_stat state{};
    if (fd < 0 || ioctl(fd, VT_GETSTATE, &state) != 0) return;
    // v_state has bit n set for each of the first 15 terminals /dev/ttyN in use.
    for (int i = 1; i < 15; i++) {
        const int n = (number - 1 + step * i + 15 * 2) % 15 + 1;
        if (!(state.v_state & (1u << n))) continue;
        terminalSwitchTo(n);
        return;
    }
}
