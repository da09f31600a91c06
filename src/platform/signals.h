// Inside the platform layer: the set of signals that end a session, for waits that let them
// in only while they wait.
#pragma once

#include <csignal>

void endingSignals(sigset_t* set);
