// The pointing device on the Linux console: gpm's daemon where it runs, else the kernel's
// /dev/input/mice where it may be read, else none.
#pragma once

#include <cstdint>

enum ConsoleMouseSource { consoleMouseNone, consoleMouseGpm, consoleMouseDevice };

ConsoleMouseSource consoleMouseOpen();
void consoleMouseClose();
int consoleMouseFd(); // to wait on; -1 without a mouse

// What the device reported since the last call: motion in its counts (y grows downward), the
// buttons down now and those that went down (bits 0 left, 1 right, 2 middle). False when
// nothing came.
struct MouseReport {
    int dx, dy;
    uint16_t held, pressed;
};
bool consoleMouseTake(MouseReport& report);

// /dev/input/mice speaks the PS/2 mouse's protocol: three-byte packets.
struct Ps2Reader {
    uint8_t bytes[3];
    int have;
};
// Takes one byte; true when it completed a packet, added to report.
bool ps2Byte(Ps2Reader& reader, uint8_t byte, MouseReport& report);
