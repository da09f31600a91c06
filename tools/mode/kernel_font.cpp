#include "mode.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vorla_mode {

namespace {

constexpr unsigned glyphStride = 32; // rows per glyph in the kernel's font layout

int kernelOpen() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // No controlling terminal at all is just another way of not being on a console.
        return errno == ENXIO || errno == ENOENT ? -ENOTTY : -errno;
    }
    char type = 0;
    if (ioctl(fd, KDGKBTYPE, &type) != 0 || (type != KB_101 && type != KB_84)) {
        close(fd);
        return -ENOTTY;
    }
    return fd;
}

int kernelGetFont(int fd, KernelFont& font) {
    // Room for the largest font this interface can hand back.
    std::vector<uint8_t> buffer(512 * glyphStride * 4);
    console_font_op op{};
    op.op = KD_FONT_OP_GET;
    op.width = 32;
    op.height = 32;
    op.charcount = 512;
    op.data = buffer.data();
    if (ioctl(fd, KDFONTOP, &op) != 0) return errno;
    font.width = op.width;
    font.height = op.height;
    font.charcount = op.charcount;
    buffer.resize(size_t(op.charcount) * glyphStride * ((op.width + 7) / 8));
    font.data = std::move(buffer);
    return 0;
}

int kernelSetFont(int fd, const KernelFont& font) {
    console_font_op op{};
    op.op = KD_FONT_OP_SET;
    op.width = font.width;
    op.height = font.height;
    op.charcount = font.charcount;
    op.data = const_cast<uint8_t*>(font.data.data());
    return ioctl(fd, KDFONTOP, &op) == 0 ? 0 : errno;
}

int kernelSetUnicodeMap(int fd, const std::vector<UniPair>& map) {
    std::vector<unipair> entries;
    for (const UniPair& p : map)
        entries.push_back({p.unicode, p.fontpos});
    unimapinit init{};
    if (ioctl(fd, PIO_UNIMAPCLR, &init) != 0) return errno;
    unimapdesc desc{};
    desc.entry_ct = uint16_t(entries.size());
    desc.entries = entries.data();
    return ioctl(fd, PIO_UNIMAP, &desc) == 0 ? 0 : errno;
}

void kernelClose(int fd) { close(fd); }

KernelFont kernelLayout(const PreparedFont& font) {
    KernelFont out;
    out.width = 8;
    out.height = unsigned(font.height);
    out.charcount = 256;
    out.data.assign(256 * glyphStride, 0);
    for (int c = 0; c < 256; c++)
        std::memcpy(&out.data[size_t(c) * glyphStride], &font.glyphs[size_t(c) * font.height],
                    size_t(font.height));
    return out;
}

} // namespace

const ConsoleOps kernelConsole = {kernelOpen, kernelGetFont, kernelSetFont, kernelSetUnicodeMap,
                                  kernelClose};
ConsoleOps consoleOps = kernelConsole;

const PreparedFont* chooseFont(const std::vector<PreparedFont>& fonts, int height) {
    const PreparedFont* best = nullptr;
    for (const PreparedFont& f : fonts) {
        if (!best) {
            best = &f;
            continue;
        }
        int d = std::abs(f.height - height), bestD = std::abs(best->height - height);
        if (d < bestD || (d == bestD && f.height > best->height)) best = &f;
    }
    return best;
}

int selectCodePage(uint16_t codepage, std::string& line, std::string& warning) {
    const std::string cp = std::to_string(codepage);
    const std::string refused = "vorla-mode: code page " + cp + " not selected: ";
    warning.clear();
    std::vector<PreparedFont> fonts;
    std::string why;
    if (!readPrepared(codepage, fonts, why)) {
        line = refused + why;
        return 1;
    }
    const int handle = consoleOps.open();
    if (handle < 0) {
        line = refused + (-handle == ENOTTY
                              ? std::string("not on a virtual console")
                              : "cannot open the console: " + std::string(std::strerror(-handle)));
        return 1;
    }
    int status = 1;
    KernelFont old;
    if (int e = consoleOps.getFont(handle, old)) {
        line = refused + "cannot read the console's font: " + std::strerror(e);
    } else {
        const PreparedFont& font = *chooseFont(fonts, int(old.height));
        const std::string size = "8x" + std::to_string(font.height);
        std::vector<UniPair> map;
        const bool known = buildUnicodeMap(codepage, map);
        if (int e = consoleOps.setFont(handle, kernelLayout(font))) {
            line = refused +
                   (e == EPERM || e == EACCES ? "not allowed to change the console"
                                              : "the console refused the font") +
                   " (" + std::strerror(e) + ")";
        } else if (!known) {
            warning = "vorla-mode: warning: no character table for code page " + cp +
                      ", the console's Unicode map is unchanged";
            line = "vorla-mode: code page " + cp + " selected: font " + size;
            status = 0;
        } else if (int e = consoleOps.setUnicodeMap(handle, map)) {
            consoleOps.setFont(handle, old); // all or nothing
            line = refused + "the console refused the Unicode map (" + std::strerror(e) + ")";
        } else {
            line = "vorla-mode: code page " + cp + " selected: font " + size;
            status = 0;
        }
    }
    consoleOps.close(handle);
    return status;
}

} // namespace vorla_mode
