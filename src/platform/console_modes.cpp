#include "platform/console_modes.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <vector>

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace {

constexpr int lastTerminal = 63; // MAX_NR_CONSOLES

// Written by the backend and read by a signal handler's caller: a pointer, set whole.
const ConsoleModes* volatile taken = nullptr;
void (*volatile givenBack)() = nullptr;

// What the kernel gives a console that no program has changed (tty_std_termios, with UTF-8
// input since the keyboard is given back in Unicode).
termios kernelSettings() {
    termios t{};
    t.c_iflag = ICRNL | IXON | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | HUPCL;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
    t.c_cc[VINTR] = 003;
    t.c_cc[VQUIT] = 034;
    t.c_cc[VERASE] = 0177;
    t.c_cc[VKILL] = 025;
    t.c_cc[VEOF] = 004;
    t.c_cc[VTIME] = 0;
    t.c_cc[VMIN] = 1;
    t.c_cc[VSTART] = 021;
    t.c_cc[VSTOP] = 023;
    t.c_cc[VSUSP] = 032;
    t.c_cc[VREPRINT] = 022;
    t.c_cc[VDISCARD] = 017;
    t.c_cc[VWERASE] = 027;
    t.c_cc[VLNEXT] = 026;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

// The console's font read and set again as it is: the kernel draws the screen anew with it.
void redrawFont(int fd) {
    constexpr unsigned most = 512, rowBytes = 4, rows = 32; // up to 32 x 32 pixels
    std::vector<unsigned char> data(most * rowBytes * rows);
    console_font_op op{};
    op.op = KD_FONT_OP_GET;
    op.width = rowBytes * 8;
    op.height = rows;
    op.charcount = most;
    op.data = data.data();
    if (ioctl(fd, KDFONTOP, &op) != 0) return;
    op.op = KD_FONT_OP_SET;
    op.flags = 0;
    ioctl(fd, KDFONTOP, &op);
}

// The palette the same way: a framebuffer's colour map that a program changed is set again.
void redrawPalette(int fd) {
    unsigned char map[16 * 3];
    if (ioctl(fd, GIO_CMAP, map) == 0) ioctl(fd, PIO_CMAP, map);
}

} // namespace

const ConsoleModes* consoleModesTaken() { return taken; }
void setConsoleModesTaken(const ConsoleModes* modes) { taken = modes; }
void setConsoleGivenBack(void (*hook)()) { givenBack = hook; }
void consoleGivenBack() {
    if (void (*hook)() = givenBack) hook();
}

int virtualTerminalNumber(const std::string& word) {
    const std::string prefix = "/dev/tty";
    const std::string digits = word.rfind(prefix, 0) == 0 ? word.substr(prefix.size()) : word;
    if (digits.empty() || digits[0] == '0') return 0;
    int n = 0;
    const char* end = digits.data() + digits.size();
    const auto r = std::from_chars(digits.data(), end, n);
    if (r.ec != std::errc() || r.ptr != end || n < 1 || n > lastTerminal) return 0;
    return n;
}

ConsoleModes modesToGiveBack(const ConsoleModes* noted, int terminal) {
    ConsoleModes m;
    m.terminal = terminal;
    m.keyboard = noted && (noted->keyboard == K_XLATE || noted->keyboard == K_UNICODE)
                     ? noted->keyboard
                     : K_UNICODE;
    m.settings = noted ? noted->settings : kernelSettings();
    m.switching = vt_mode{};
    m.switching.mode = VT_AUTO;
    return m;
}

int mayChangeConsole(int fd) {
    // The display mode set to what it is: the kernel checks the right, then has nothing to do.
    int mode = KD_TEXT;
    if (ioctl(fd, KDGETMODE, &mode) != 0 || ioctl(fd, KDSETMODE, mode) != 0) return errno;
    return 0;
}

int giveConsoleBack(int fd, const ConsoleModes& modes, const char** step) {
    // Run in the background of that very terminal, the settings would stop this program.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &ignore, &before);
    vt_mode switching = modes.switching;
    const auto failed = [step](const char* name, int result) {
        *step = name;
        return result != 0;
    };
    const int error = failed("text mode", ioctl(fd, KDSETMODE, KD_TEXT)) ||
                              failed("keyboard mode", ioctl(fd, KDSKBMODE, modes.keyboard)) ||
                              failed("switching of terminals", ioctl(fd, VT_SETMODE, &switching)) ||
                              failed("terminal settings", tcsetattr(fd, TCSANOW, &modes.settings))
                          ? errno
                          : 0;
    sigaction(SIGTTOU, &before, nullptr);
    if (error) return error;
    *step = "";
    // Key numbers typed while the keyboard gave them would reach the shell as text.
    tcflush(fd, TCIFLUSH);
    redrawFont(fd);
    redrawPalette(fd);
    return 0;
}
