// The pointing device on the Linux console. gpm's daemon lets go of its mouse while a console
// is in graphics mode, so the kernel's own devices come first: every mouse, tablet and touchpad
// among /dev/input/event* that may be read, else /dev/input/mice, and gpm only where neither
// can be read; else none.
#pragma once

#include <cstdint>
#include <string>

enum ConsoleMouseSource {
    consoleMouseNone,
    consoleMouseGpm,
    consoleMouseDevice, // /dev/input/mice
    consoleMouseEvdev,
};

ConsoleMouseSource consoleMouseOpen();
void consoleMouseClose();
// The source taken and its devices, for the user: "/dev/input/event2", "/dev/input/mice",
// "gpm", "none".
std::string consoleMouseName();
// The source that consoleMouseOpen would take now, opened and closed again.
std::string consoleMouseProbe();
// The descriptors to wait on: at most `most` of them written to fds; how many there are.
int consoleMouseFds(int* fds, int most);

// What the devices reported since the last call: motion in their counts (y grows downward), or
// a place on the picture for a device that points at one; the buttons down now and those that
// went down (bits 0 left, 1 right, 2 middle). False when nothing came.
struct MouseReport {
    int dx, dy;
    uint16_t held, pressed;
    bool placed; // x, y is where the pointer is, in picture pixels
    int x, y;
};
// fd: the descriptor that is ready.
bool consoleMouseTake(int fd, MouseReport& report);

// /dev/input/mice speaks the PS/2 mouse's protocol: three-byte packets.
struct Ps2Reader {
    uint8_t bytes[3];
    int have;
};
// Takes one byte; true when it completed a packet, added to report.
bool ps2Byte(Ps2Reader& reader, uint8_t byte, MouseReport& report);

// An input device by what it can report.
enum PointerKind {
    pointerNone,     // not a pointing device (a keyboard, a joystick, a lid switch)
    pointerRelative, // a mouse: motion in counts
    pointerAbsolute, // a tablet or touch screen: a place on its surface
    pointerTouchpad, // a place on a pad, moved over as a mouse moves
};
struct PointerCapabilities {
    bool rel, relX, relY;       // EV_REL, REL_X, REL_Y
    bool abs, absX, absY;       // EV_ABS, ABS_X, ABS_Y
    bool left, touch, finger;   // BTN_LEFT, BTN_TOUCH, BTN_TOOL_FINGER
    bool joystick;              // BTN_JOYSTICK or BTN_GAMEPAD
    bool direct;                // INPUT_PROP_DIRECT: the surface is the screen
    int minX, maxX, minY, maxY; // the absolute axes' ranges
};
PointerKind pointerKind(const PointerCapabilities& caps);

// One evdev device's events to reports.
struct EvdevReader {
    PointerKind kind;
    int minX, maxX, minY, maxY;
    int absX, absY; // the last place the device gave
    bool touching;  // a touchpad's finger is down
    bool haveLast;  // lastX, lastY: where the finger was at the last report
    int lastX, lastY;
    uint16_t held;       // the buttons down now
    int dx, dy;          // motion since the last report
    bool moved, changed; // something to report at the next SYN_REPORT
    uint16_t pressed;
};
EvdevReader evdevReader(const PointerCapabilities& caps);
// One event (type, code, value); true when it completed a report, added to report.
bool evdevEvent(EvdevReader& reader, uint16_t type, uint16_t code, int32_t value,
                MouseReport& report);
