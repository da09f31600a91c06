#include "platform/backends/vt/mouse.h"

#include <cerrno>
#include <fcntl.h>
#include <gpm.h>
#include <unistd.h>

namespace {

ConsoleMouseSource source = consoleMouseNone;
int deviceFd = -1;
Ps2Reader reader;

// gpm's button bits to the driver's.
uint16_t fromGpm(unsigned char b) {
    return static_cast<uint16_t>((b & GPM_B_LEFT ? 1 : 0) | (b & GPM_B_RIGHT ? 2 : 0) |
                                 (b & GPM_B_MIDDLE ? 4 : 0));
}

} // namespace

bool ps2Byte(Ps2Reader& r, uint8_t byte, MouseReport& report) {
    // Bit 3 of a packet's first byte is always set: a byte without it is not a packet's start.
    if (r.have == 0 && !(byte & 0x08)) return false;
    r.bytes[r.have++] = byte;
    if (r.have < 3) return false;
    r.have = 0;
    const uint8_t b = r.bytes[0];
    const int dx = r.bytes[1] - (b & 0x10 ? 256 : 0);
    const int dy = r.bytes[2] - (b & 0x20 ? 256 : 0);
    report.dx += dx;
    report.dy -= dy; // PS/2 counts upward
    const uint16_t held = b & 7;
    report.pressed |= static_cast<uint16_t>(held & ~report.held);
    report.held = held;
    return true;
}

ConsoleMouseSource consoleMouseOpen() {
    source = consoleMouseNone;
    Gpm_Connect conn{};
    conn.eventMask = static_cast<unsigned short>(~0);
    conn.defaultMask = 0;
    conn.minMod = 0;
    conn.maxMod = static_cast<unsigned short>(~0);
    if (Gpm_Open(&conn, 0) >= 0 && gpm_fd >= 0) return source = consoleMouseGpm;
    if (gpm_fd == -2) Gpm_Close(); // an xterm's answer: no daemon here
    deviceFd = open("/dev/input/mice", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (deviceFd < 0) return source;
    reader = Ps2Reader{};
    return source = consoleMouseDevice;
}

void consoleMouseClose() {
    if (source == consoleMouseGpm) Gpm_Close();
    if (deviceFd >= 0) close(deviceFd);
    deviceFd = -1;
    source = consoleMouseNone;
}

int consoleMouseFd() {
    switch (source) {
    case consoleMouseGpm:
        return gpm_fd;
    case consoleMouseDevice:
        return deviceFd;
    default:
        return -1;
    }
}

bool consoleMouseTake(MouseReport& report) {
    bool came = false;
    if (source == consoleMouseDevice) {
        uint8_t buffer[192];
        ssize_t n;
        while ((n = read(deviceFd, buffer, sizeof buffer)) > 0)
            for (ssize_t i = 0; i < n; i++)
                came |= ps2Byte(reader, buffer[i], report);
    } else if (source == consoleMouseGpm) {
        // One event per call, as the descriptor says when one is there.
        Gpm_Event e;
        if (Gpm_GetEvent(&e) > 0) {
            report.dx += e.dx;
            report.dy += e.dy;
            uint16_t held = fromGpm(e.buttons);
            if (e.type & GPM_UP) held = static_cast<uint16_t>(report.held & ~held);
            report.pressed |= static_cast<uint16_t>(held & ~report.held);
            report.held = held;
            came = true;
        } else {
            // The daemon went away: no mouse from here on.
            consoleMouseClose();
        }
    }
    return came;
}
