// Buffers that every command shares.
#pragma once

#include <cstdint>

constexpr int nameSize = 256;
constexpr int messageSize = 256;

extern char fileName[nameSize]; // initially "Nie_wybrano_pliku"
extern char message[messageSize];
extern int16_t lastError;

// Restores the initial contents (start of a run, and between tests).
void resetShared();
