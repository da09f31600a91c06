// Prints what a program may leave changed on a virtual terminal, one "name=value" a line, so
// that a run can be compared with the terminal as it was before:
//   vt_state [TERMINAL]     (default /dev/tty1)
#include <cstdio>
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <xf86drm.h>

namespace {

const char* keyboardName(int mode) {
    switch (mode) {
    case K_RAW:
        return "raw";
    case K_XLATE:
        return "xlate";
    case K_MEDIUMRAW:
        return "mediumraw";
    case K_UNICODE:
        return "unicode";
    case K_OFF:
        return "off";
    default:
        return "unknown";
    }
}

// Whether the DRM device may be mastered now: nobody holds it.
const char* drmState() {
    const int fd = open("/dev/dri/card0", O_RDWR | O_CLOEXEC);
    if (fd < 0) return "none";
    const bool free = drmIsMaster(fd) || drmSetMaster(fd) == 0;
    close(fd);
    return free ? "free" : "held";
}

} // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "/dev/tty1";
    const int fd = open(path, O_RDONLY | O_NOCTTY);
    if (fd < 0) {
        std::perror(path);
        return 1;
    }
    int keyboard = -1, display = -1;
    vt_mode vt{};
    termios t{};
    if (ioctl(fd, KDGKBMODE, &keyboard) != 0 || ioctl(fd, KDGETMODE, &display) != 0 ||
        ioctl(fd, VT_GETMODE, &vt) != 0 || tcgetattr(fd, &t) != 0) {
        std::perror(path);
        return 1;
    }
    std::printf("keyboard=%s\n", keyboardName(keyboard));
    std::printf("display=%s\n", display == KD_TEXT ? "text" : "graphics");
    std::printf("switching=%s\n", vt.mode == VT_AUTO ? "auto" : "process");
    std::printf("canonical=%d echo=%d signals=%d flow=%d crnl=%d\n", !!(t.c_lflag & ICANON),
                !!(t.c_lflag & ECHO), !!(t.c_lflag & ISIG), !!(t.c_iflag & IXON),
                !!(t.c_iflag & ICRNL));
    vt_stat active{};
    if (ioctl(fd, VT_GETSTATE, &active) == 0) std::printf("front=%d\n", active.v_active);
    std::printf("drm=%s\n", drmState());
    return 0;
}
