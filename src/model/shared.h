// Buffers that every command shares.
#pragma once

#include <cstdint>

constexpr int nameSize = 256;
constexpr int messageSize = 256;
// Why a name is refused that does not fit fileName.
constexpr const char* nameTooLong = "longer than 255 bytes";

extern char fileName[nameSize]; // initially "Nie_wybrano_pliku"
extern char message[messageSize];
// Why the load or save refused in message, as the system or the converter told it ("No such
// file or directory"); "" where the message says all.
extern char messageReason[messageSize];
extern int16_t lastError;

// Restores the initial contents (start of a run, and between tests).
void resetShared();
