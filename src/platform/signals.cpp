#include "platform/signals.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace {

const int ending[] = {SIGTERM, SIGHUP, SIGINT};
bool installed[3]; // by the index in ending

volatile std::sig_atomic_t noted = 0;
volatile std::sig_atomic_t handling = 0;
void (*endHandler)(int) = nullptr;

extern "C" void onEndingSignal(int signal) {
    // A second signal while the first is dealt with (a copy stuck on a full or hung disk)
    // ends the program at once; the default action comes when this handler returns.
    if (handling) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    noted = signal;
}

} // namespace

void endingSignals(sigset_t* set) {
    sigemptyset(set);
    for (int s : ending)
        sigaddset(set, s);
}

void setEndSignalHandler(void (*handler)(int signal)) {
    endHandler = handler;
    noted = 0;
    handling = 0;
    struct sigaction action {};
    endingSignals(&action.sa_mask);
    // No SA_RESTART: a blocking call returns at the signal, so its wait sees the note.
    action.sa_flags = 0;
    action.sa_handler = handler ? onEndingSignal : SIG_DFL;
    for (int i = 0; i < 3; i++) {
        if (!handler) {
            if (installed[i]) sigaction(ending[i], &action, nullptr);
            installed[i] = false;
            continue;
        }
        struct sigaction old {};
        sigaction(ending[i], nullptr, &old);
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (!installed[i] && old.sa_handler == SIG_IGN) continue;
        sigaction(ending[i], &action, nullptr);
        installed[i] = true;
    }
}

int endSignalNoted() { return endHandler ? static_cast<int>(noted) : 0; }

void checkEndSignal() {
    if (!noted || handling || !endHandler) return;
    handling = 1;
    endHandler(noted);
}

void endByDefaultAction(int signal) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}
