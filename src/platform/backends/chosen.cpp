// The editor's backend: the window or the console, as chooseBackend decides once at start.
#include <cstdlib>

#include "platform/backend.h"
#include "platform/backend_choice.h"

namespace {

BackendKind kind() {
    static const BackendKind chosen = chooseBackend(processBackendFacts()).kind;
    return chosen;
}

// Without a backend the window's table answers, as it does without a display: it opens
// nothing and reads keys from standard input.
const BackendTable& chosen() { return kind() == backendConsole ? consoleBackend : windowBackend; }

} // namespace

bool backendOpen() { return kind() != backendNone && chosen().open(); }
void backendClose() { chosen().close(); }
bool backendKeyWaiting() { return chosen().keyWaiting(); }
KeyEvent backendReadKey() { return chosen().readKey(); }
bool backendMousePresent() { return chosen().mousePresent(); }
void backendMouseRead(int16_t* x, int16_t* y, uint16_t* buttons, MouseWait wait) {
    chosen().mouseRead(x, y, buttons, wait);
}
void backendPointerVisible(bool visible) { chosen().pointerVisible(visible); }
void backendWait(unsigned ms) { chosen().wait(ms); }
void backendTextOut(const char* text, bool onScreen) { chosen().textOut(text, onScreen); }
void backendExit(int status) {
    chosen().exit(status);
    std::abort(); // a table's exit does not return
}
void backendEndBySignal(int signal) {
    chosen().endBySignal(signal);
    std::abort();
}
void backendSetTitle(const char* title) { chosen().setTitle(title); }
void backendSetClipboard(const char* text) { chosen().setClipboard(text); }
DesktopText backendClipboard() { return chosen().clipboard(); }
