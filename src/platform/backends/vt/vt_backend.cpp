// Console backend: the editor on a Linux virtual terminal itself. The picture goes to a DRM
// dumb buffer or the framebuffer (display.cpp), keys come from the terminal in K_MEDIUMRAW and
// are typed by the console's keymap (keys.cpp), the mouse from the kernel's input devices or
// gpm (mouse.cpp). An idle editor sleeps in one poll on all of them with no timeout. Whatever way
// the program ends, the terminal and the screen are given back as they were.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/backends/shared.h"
#include "platform/backends/vt/display.h"
#include "platform/backends/vt/keys.h"
#include "platform/backends/vt/mouse.h"
#include "platform/backends/vt/terminal.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "platform/surface.h"

namespace consolebackend {
void backendEndBySignal(int signal);
void backendExit(int status);
} // namespace consolebackend

namespace {

const int crashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};

bool opened;
volatile std::sig_atomic_t restoring; // the console is being given back, by any way out
ConsoleKeymap keymap;
ConsoleKeyState keyState;
RawKeyReader rawReader;
std::deque<KeyEvent> keys;
bool hungUp;

bool mouseThere;
int16_t mouseX = screenWidth / 2, mouseY = screenHeight / 2;
uint16_t held, latched;
bool mouseNews;
bool pointerShown;
bool lent;           // a program has the console
std::string refusal; // why the console could not be taken
bool away;           // another terminal is in front

struct sigaction savedCrash[std::size(crashSignals)];
alignas(16) char crashStack[64 * 1024]; // a handler still runs after the stack overflowed

// With VORLA_DEBUG set, how the console was taken, or why it could not be, on standard error.
void debugNote(const char* what) {
    const char* debug = std::getenv("VORLA_DEBUG");
    if (debug && *debug) std::fprintf(stderr, "vorla: console: %s\n", what);
}

void restoreEverything() {
    if (restoring) return;
    restoring = 1;
    consoleDisplayRestoreNow();
    terminalRestoreNow();
}

extern "C" void onCrash(int signal) {
    restoreEverything();
    // The default action, now put back by SA_RESETHAND, comes when the handler returns.
    raise(signal);
}

void onExit() {
    if (opened) restoreEverything();
}

void installCrashHandlers() {
    static bool stackSet = false;
    if (!stackSet) {
        stack_t st{};
        st.ss_sp = crashStack;
        st.ss_size = sizeof crashStack;
        stackSet = sigaltstack(&st, nullptr) == 0;
        std::atexit(onExit);
    }
    struct sigaction action {};
    action.sa_handler = onCrash;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(crashSignals); i++)
        sigaction(crashSignals[i], &action, &savedCrash[i]);
}

void removeCrashHandlers() {
    for (std::size_t i = 0; i < std::size(crashSignals); i++)
        sigaction(crashSignals[i], &savedCrash[i], nullptr);
}

// A request of the kernel to switch terminals, answered at once: away, the editor draws
// nothing and its mouse is not heard; back, the whole picture is shown again.
void answerSwitches() {
    if (terminalReleaseAsked()) {
        consoleDisplayRelease();
        terminalReleased();
        held = latched = 0;
        away = true;
        // What is let go on the other terminal is never heard here.
        std::fill(std::begin(keyState.down), std::end(keyState.down), false);
        rawReader = RawKeyReader{};
    }
    if (terminalAcquireAsked()) {
        terminalAcquired();
        // A keymap loaded on another terminal holds here too: it is read at every return.
        terminalReadKeymap(keymap);
        keyState.dead = 0;
        keyState.composeNext = false;
        consoleDisplayAcquire();
        away = false;
    }
}

void takeKeys() {
    uint8_t buffer[64];
    const ssize_t n = read(terminalFd(), buffer, sizeof buffer);
    if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        hungUp = true;
        return;
    }
    for (ssize_t i = 0; i < n; i++) {
        int code;
        bool down;
        if (!rawKeyByte(rawReader, buffer[i], &code, &down)) continue;
        const ConsoleKeyResult r = consoleKey(keymap, keyState, code, down);
        if (r.locksChanged) terminalSetLocks(keyState.capsLock, keyState.numLock);
        if (r.hasAccent) keys.push_back(r.accent);
        switch (r.action) {
        case consoleKeyPressed:
            keys.push_back(r.key);
            break;
        case consoleSwitchTo:
            terminalSwitchTo(r.console);
            break;
        case consoleSwitchBy:
            terminalSwitchBy(r.console);
            break;
        default:
            break;
        }
    }
}

void takeMouse(int fd) {
    MouseReport report{};
    report.held = held;
    if (!consoleMouseTake(fd, report) || away) return;
    if (report.placed) {
        mouseX = static_cast<int16_t>(report.x);
        mouseY = static_cast<int16_t>(report.y);
    }
    mouseX = static_cast<int16_t>(std::clamp(mouseX + report.dx, 0, screenWidth - 1));
    mouseY = static_cast<int16_t>(std::clamp(mouseY + report.dy, 0, screenHeight - 1));
    held = report.held;
    latched |= report.pressed;
    mouseNews = true;
}

// Shows what changed, then waits up to ms (no end when negative) for the terminal, the mouse
// or the DRM device, and takes what came. The ending signals and the switch requests are let
// in only while it waits, so that none of them comes between the look and the wait.
void pump(int ms) {
    if (!lent) consoleDisplayPresent(pointerShown && mouseThere, mouseX, mouseY);
    sigset_t blocked, outside;
    endingSignals(&blocked);
    terminalSignals(&blocked);
    pthread_sigmask(SIG_BLOCK, &blocked, &outside);
    constexpr int mostMice = 8;
    pollfd fds[2 + mostMice];
    int n = 0;
    fds[n++] = {terminalFd(), POLLIN, 0};
    if (consoleDisplayFd() >= 0) fds[n++] = {consoleDisplayFd(), POLLIN, 0};
    int mice[mostMice];
    const int mouseFds = std::min(consoleMouseFds(mice, mostMice), mostMice);
    for (int i = 0; i < mouseFds; i++)
        fds[n++] = {mice[i], POLLIN, 0};
    int ready = 0;
    if (!endSignalNoted() && !terminalReleaseAsked() && !terminalAcquireAsked()) {
        const timespec t{ms / 1000, (ms % 1000) * 1000000L};
        ready = ppoll(fds, static_cast<nfds_t>(n), ms < 0 ? nullptr : &t, &outside);
    }
    pthread_sigmask(SIG_SETMASK, &outside, nullptr);
    answerSwitches();
    if (ready <= 0) return;
    for (int i = 0; i < n; i++) {
        if (!fds[i].revents) continue;
        if (fds[i].fd == terminalFd())
            takeKeys();
        else if (fds[i].fd == consoleDisplayFd())
            consoleDisplayDrain();
        else
            takeMouse(fds[i].fd);
    }
}

void raiseHangUp() {
    // The terminal is gone, as when its session ends: the editor ends as SIGHUP ends it.
    raise(SIGHUP);
    checkEndSignal();
    consolebackend::backendEndBySignal(SIGHUP);
}

} // namespace

namespace consolebackend {

bool backendOpen() {
    if (opened) return true;
    const char* why = "";
    if (!terminalOpen(keymap, keyState, &why)) {
        refusal = why;
        debugNote(why);
        return false;
    }
    const ConsoleDisplayKind display = consoleDisplayOpen();
    if (display == consoleDisplayNone) {
        terminalClose();
        refusal = consoleDisplayWhyNot();
        debugNote(refusal.c_str());
        return false;
    }
    restoring = 0;
    opened = true;
    installCrashHandlers();
    const ConsoleMouseSource mouse = consoleMouseOpen();
    mouseThere = mouse != consoleMouseNone;
    debugNote(display == consoleDisplayDrm ? "picture on a DRM dumb buffer"
                                           : "picture on the framebuffer /dev/fb0");
    debugNote(("mouse: " + consoleMouseName()).c_str());
    keys.clear();
    rawReader = RawKeyReader{};
    hungUp = lent = away = false;
    held = latched = 0;
    mouseNews = false;
    pointerShown = false;
    return true;
}

void backendClose() {
    if (!opened) return;
    if (!restoring) {
        restoring = 1;
        consoleMouseClose();
        consoleDisplayClose();
        terminalClose();
    }
    removeCrashHandlers();
    opened = false;
    keys.clear();
}

bool backendKeyWaiting() {
    if (!opened) return false;
    if (!hungUp) pump(0);
    if (hungUp && keys.empty()) raiseHangUp();
    return !keys.empty();
}

KeyEvent backendReadKey() {
    if (!opened) return standardInputKey(backendExit);
    while (keys.empty()) {
        if (hungUp) raiseHangUp();
        pump(-1);
        checkEndSignal();
    }
    const KeyEvent k = keys.front();
    keys.pop_front();
    return k;
}

bool backendMouseReset() {
    // As the PC driver's reset leaves it: in the middle of the screen, no button.
    mouseX = screenWidth / 2;
    mouseY = screenHeight / 2;
    latched = 0;
    if (!opened || !mouseThere) return false;
    pointerShown = false;
    return true;
}

void backendMouseRead(int16_t* x, int16_t* y, uint16_t* buttons, MouseWait wait) {
    if (opened && !hungUp) {
        if (wait == mouseNoWait || mouseNews) {
            pump(0);
        } else {
            // Until the mouse or a key brings something new.
            while (!mouseNews && keys.empty() && !hungUp && !endSignalNoted())
                pump(-1);
        }
    }
    mouseNews = false;
    *x = mouseX;
    *y = mouseY;
    *buttons = held | latched;
    latched = 0;
}

void backendPointerVisible(bool visible) { pointerShown = visible; }

void backendWait(unsigned ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !opened) break;
        if (hungUp) {
            usleep(static_cast<useconds_t>(std::min<long long>(left, 100) * 1000));
        } else {
            pump(static_cast<int>(std::min<long long>(left, 1 << 30)));
        }
        checkEndSignal();
    }
    if (!opened) usleep(ms * 1000u);
}

void backendSetTitle(const char*) {}
// There is no desktop to share text with on the console.
void backendSetClipboard(const char*) {}
DesktopText backendClipboard() { return {}; }

void backendEndBySignal(int signal) {
    std::fflush(stdout);
    std::fflush(stderr);
    backendClose();
    endByDefaultAction(signal);
}

void backendExit(int status) { closeAndExit(backendClose, status); }

const char* backendRefusal() { return refusal.c_str(); }

bool backendLendConsole(bool lend) {
    if (!opened) return false;
    if (lend == lent) return true;
    lent = lend;
    terminalGraphics(!lend);
    // The console showed its text meanwhile: the picture goes up again whole.
    if (!lend) consoleDisplayReclaim();
    return true;
}

} // namespace consolebackend

const BackendTable consoleBackend = {
    consolebackend::backendOpen,
    consolebackend::backendClose,
    consolebackend::backendKeyWaiting,
    consolebackend::backendReadKey,
    consolebackend::backendMouseReset,
    consolebackend::backendMouseRead,
    consolebackend::backendPointerVisible,
    consolebackend::backendWait,
    standardOutputText,
    consolebackend::backendExit,
    consolebackend::backendEndBySignal,
    consolebackend::backendSetTitle,
    consolebackend::backendSetClipboard,
    consolebackend::backendClipboard,
    consolebackend::backendLendConsole,
    consoleMouseProbe,
    consolebackend::backendRefusal,
};
