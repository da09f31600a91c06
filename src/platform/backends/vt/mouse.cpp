#include "platform/backends/vt/mouse.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gpm.h>
#include <linux/input.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int mostDevices = 8;

struct Device {
    int fd;
    std::string path;
    EvdevReader reader;
};

ConsoleMouseSource source = consoleMouseNone;
std::vector<Device> devices; // evdev's, or /dev/input/mice alone
Ps2Reader reader;

// gpm's button bits to the driver's.
uint16_t fromGpm(unsigned char b) {
    return static_cast<uint16_t>((b & GPM_B_LEFT ? 1 : 0) | (b & GPM_B_RIGHT ? 2 : 0) |
                                 (b & GPM_B_MIDDLE ? 4 : 0));
}

uint16_t buttonBit(uint16_t code) {
    switch (code) {
    case BTN_LEFT:
    case BTN_TOUCH: // a tablet's pen or a touch screen's finger down
        return 1;
    case BTN_RIGHT:
        return 2;
    case BTN_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

template <std::size_t N> bool bit(const unsigned long (&bits)[N], int n) {
    constexpr int per = sizeof(unsigned long) * CHAR_BIT;
    return n / per < static_cast<int>(N) && (bits[n / per] >> (n % per) & 1);
}

// What the device at fd can report, from the kernel's bit masks.
PointerCapabilities capabilitiesOf(int fd) {
    constexpr int per = sizeof(unsigned long) * CHAR_BIT;
    unsigned long types[EV_MAX / per + 1] = {}, keys[KEY_MAX / per + 1] = {},
                                       rel[REL_MAX / per + 1] = {}, abs[ABS_MAX / per + 1] = {},
                                       props[INPUT_PROP_MAX / per + 1] = {};
    ioctl(fd, EVIOCGBIT(0, sizeof types), types);
    ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys);
    ioctl(fd, EVIOCGBIT(EV_REL, sizeof rel), rel);
    ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs), abs);
    ioctl(fd, EVIOCGPROP(sizeof props), props);
    PointerCapabilities c{};
    c.rel = bit(types, EV_REL);
    c.relX = bit(rel, REL_X);
    c.relY = bit(rel, REL_Y);
    c.abs = bit(types, EV_ABS);
    c.absX = bit(abs, ABS_X);
    c.absY = bit(abs, ABS_Y);
    c.left = bit(keys, BTN_LEFT);
    c.touch = bit(keys, BTN_TOUCH);
    c.finger = bit(keys, BTN_TOOL_FINGER);
    c.joystick = bit(keys, BTN_JOYSTICK) || bit(keys, BTN_GAMEPAD);
    c.direct = bit(props, INPUT_PROP_DIRECT);
    input_absinfo info{};
    if (c.absX && ioctl(fd, EVIOCGABS(ABS_X), &info) == 0) {
        c.minX = info.minimum;
        c.maxX = info.maximum;
    }
    if (c.absY && ioctl(fd, EVIOCGABS(ABS_Y), &info) == 0) {
        c.minY = info.minimum;
        c.maxY = info.maximum;
    }
    return c;
}

// The pointing devices among /dev/input/event*, in the order of their numbers.
std::vector<Device> openEvdev() {
    std::vector<Device> found;
    DIR* dir = opendir("/dev/input");
    if (!dir) return found;
    std::vector<std::pair<int, std::string>> names;
    while (const dirent* e = readdir(dir)) {
        int n;
        char tail;
        if (std::sscanf(e->d_name, "event%d%c", &n, &tail) == 1)
            names.push_back({n, std::string("/dev/input/") + e->d_name});
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const auto& [n, path] : names) {
        if (static_cast<int>(found.size()) == mostDevices) break;
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        const PointerCapabilities caps = capabilitiesOf(fd);
        if (pointerKind(caps) == pointerNone) {
            close(fd);
            continue;
        }
        found.push_back({fd, path, evdevReader(caps)});
    }
    return found;
}

bool gpmAnswers() {
    Gpm_Connect conn{};
    conn.eventMask = static_cast<unsigned short>(~0);
    conn.defaultMask = 0;
    conn.minMod = 0;
    conn.maxMod = static_cast<unsigned short>(~0);
    if (Gpm_Open(&conn, 0) >= 0 && gpm_fd >= 0) return true;
    if (gpm_fd == -2) Gpm_Close(); // an xterm's answer: no daemon here
    return false;
}

int scaled(int value, int min, int max, int size) {
    if (max <= min) return 0;
    return std::clamp(
        static_cast<int>((static_cast<long long>(value) - min) * (size - 1) / (max - min)), 0,
        size - 1);
}

} // namespace

PointerKind pointerKind(const PointerCapabilities& c) {
    if (c.joystick) return pointerNone;
    if (c.rel && c.relX && c.relY && c.left) return pointerRelative;
    if (c.abs && c.absX && c.absY && (c.left || c.touch) && c.maxX > c.minX && c.maxY > c.minY)
        return c.finger && !c.direct ? pointerTouchpad : pointerAbsolute;
    return pointerNone;
}

EvdevReader evdevReader(const PointerCapabilities& c) {
    EvdevReader r{};
    r.kind = pointerKind(c);
    r.minX = c.minX;
    r.maxX = c.maxX;
    r.minY = c.minY;
    r.maxY = c.maxY;
    return r;
}

bool evdevEvent(EvdevReader& r, uint16_t type, uint16_t code, int32_t value, MouseReport& report) {
    switch (type) {
    case EV_REL:
        if (code == REL_X) r.dx += value;
        if (code == REL_Y) r.dy += value;
        r.moved = r.moved || code == REL_X || code == REL_Y;
        return false;
    case EV_ABS:
        if (code == ABS_X) r.absX = value;
        if (code == ABS_Y) r.absY = value;
        r.moved = r.moved || code == ABS_X || code == ABS_Y;
        return false;
    case EV_KEY: {
        // A touchpad's touch moves the pointer; only its buttons click.
        if (r.kind == pointerTouchpad && code == BTN_TOUCH) {
            r.touching = value != 0;
            r.haveLast = false;
            return false;
        }
        const uint16_t b = buttonBit(code);
        if (!b) return false;
        const uint16_t before = r.held;
        r.held = static_cast<uint16_t>(value ? r.held | b : r.held & ~b);
        r.pressed |= static_cast<uint16_t>(r.held & ~before);
        r.changed = true;
        return false;
    }
    case EV_SYN:
        break;
    default:
        return false;
    }
    if (code == SYN_DROPPED) {
        // Events were lost: what comes next starts afresh.
        r.dx = r.dy = 0;
        r.moved = r.changed = false;
        r.haveLast = false;
        return false;
    }
    if (code != SYN_REPORT || (!r.moved && !r.changed)) return false;
    if (r.kind == pointerRelative) {
        report.dx += r.dx;
        report.dy += r.dy;
    } else if (r.kind == pointerAbsolute) {
        report.placed = true;
        report.x = scaled(r.absX, r.minX, r.maxX, screenWidth);
        report.y = scaled(r.absY, r.minY, r.maxY, screenHeight);
    } else if (r.touching) {
        // Across the whole pad is across the whole picture.
        const int x = scaled(r.absX, r.minX, r.maxX, screenWidth);
        const int y = scaled(r.absY, r.minY, r.maxY, screenHeight);
        if (r.haveLast) {
            report.dx += x - r.lastX;
            report.dy += y - r.lastY;
        }
        r.lastX = x;
        r.lastY = y;
        r.haveLast = true;
    }
    report.pressed |= static_cast<uint16_t>(r.pressed & ~report.held);
    report.held = r.held;
    r.dx = r.dy = 0;
    r.pressed = 0;
    r.moved = r.changed = false;
    return true;
}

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
    consoleMouseClose();
    devices = openEvdev();
    if (!devices.empty()) return source = consoleMouseEvdev;
    const int fd = open("/dev/input/mice", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        devices.push_back({fd, "/dev/input/mice", {}});
        reader = Ps2Reader{};
        return source = consoleMouseDevice;
    }
    if (gpmAnswers()) return source = consoleMouseGpm;
    return source;
}

void consoleMouseClose() {
    if (source == consoleMouseGpm) Gpm_Close();
    for (const Device& d : devices)
        close(d.fd);
    devices.clear();
    source = consoleMouseNone;
}

std::string consoleMouseName() {
    switch (source) {
    case consoleMouseGpm:
        return "gpm";
    case consoleMouseDevice:
    case consoleMouseEvdev: {
        std::string names;
        for (const Device& d : devices)
            names += (names.empty() ? "" : ", ") + d.path;
        return names;
    }
    default:
        return "none";
    }
}

std::string consoleMouseProbe() {
    const ConsoleMouseSource was = source;
    if (was != consoleMouseNone) return consoleMouseName();
    consoleMouseOpen();
    const std::string name = consoleMouseName();
    consoleMouseClose();
    return name;
}

int consoleMouseFds(int* fds, int most) {
    if (source == consoleMouseGpm) {
        if (most > 0) fds[0] = gpm_fd;
        return 1;
    }
    int n = 0;
    for (const Device& d : devices)
        if (n < most) fds[n++] = d.fd;
    return static_cast<int>(devices.size());
}

bool consoleMouseTake(int fd, MouseReport& report) {
    bool came = false;
    if (source == consoleMouseDevice) {
        uint8_t buffer[192];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            for (ssize_t i = 0; i < n; i++)
                came |= ps2Byte(reader, buffer[i], report);
        if (n < 0 && errno != EAGAIN && errno != EINTR) consoleMouseClose();
    } else if (source == consoleMouseEvdev) {
        for (auto d = devices.begin(); d != devices.end(); ++d) {
            if (d->fd != fd) continue;
            input_event events[64];
            ssize_t n;
            while ((n = read(fd, events, sizeof events)) > 0)
                for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof events[0]); i++)
                    came |= evdevEvent(d->reader, events[i].type, events[i].code, events[i].value,
                                       report);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // Unplugged: its descriptor would be ready for ever.
                close(d->fd);
                devices.erase(d);
                if (devices.empty()) source = consoleMouseNone;
            }
            break;
        }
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
