// The editor's backend: the window or the console, as chooseBackend decides once at start.
#include "platform/backend.h"
#include "platform/backend_choice.h"

namespace {

const BackendTable& choose() {
    switch (chooseBackend(processBackendFacts()).kind) {
    case backendConsole:
        return consoleBackend;
    case backendWindow:
        return windowBackend;
    default:
        break;
    }
    // Without a backend the window's table answers, as it does without a display: it opens
    // nothing and reads keys from standard input.
    static const BackendTable none = [] {
        BackendTable t = windowBackend;
        t.open = [] { return false; };
        return t;
    }();
    return none;
}

} // namespace

const BackendTable& programBackend() {
    static const BackendTable& chosen = choose();
    return chosen;
}
