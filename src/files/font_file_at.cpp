#include "files/font_file_at.h"

#include "files/converter.h"
#include "files/replace.h"
#include "formats/font_kinds.h"

#include <string>
#include <utility>

#include <unistd.h>

FontFileRead readFontFileAt(const char* path, LinuxFonts how) {
    return readFontFileAt(path, how, {});
}

FontFileRead readFontFileAt(const char* path, LinuxFonts how, const FirstReader& first) {
    // Only a regular file is read, and opening never waits (a FIFO, a device).
    std::string why;
    const int fd = openRegularFile(path, why);
    if (fd < 0) return {{100, "No valid file at this path\n", why}};
    // By its size first: a file larger than any font (a sparse one of gigabytes) is not read.
    if (sizeIsPast(fd, maxFontBytes)) {
        close(fd);
        return {largerThanAnyFont()};
    }
    // A read error leaves the rest out, as a file that ends early would.
    Bytes bytes;
    std::string readWhy;
    readAndClose(fd, maxFontBytes + 1, bytes, readWhy);
    if (first)
        if (std::optional<FontFileRead> taken = first(bytes)) return std::move(*taken);
    std::string unpackWhy;
    FontFileRead read = readFontFileBytes(
        bytes,
        [&](Bytes& plain) { return unpackCompressed(path, maxFontBytes + 1, plain, unpackWhy); },
        how);
    // What the bytes were refused for may come of what could not be read of them.
    if (read.result.code != 0) read.result.reason = !unpackWhy.empty() ? unpackWhy : readWhy;
    return read;
}
