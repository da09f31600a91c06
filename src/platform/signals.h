// Inside the platform layer: the set of signals that end a session, for waits that let them
// in only while they wait.
#pragma once

#include <csignal>

void endingSignals(sigset_t* set);

// Flushes the standard streams and ends the program by the default action of signal, as if it
// had never been caught; the status 128 + signal only where that action does not end it.
[[noreturn]] void endByDefaultAction(int signal);
