#include "files/font_file_at.h"

#include "files/converter.h"
#include "files/replace.h"
#include "formats/font_kinds.h"

#include <string>

FontFileRead readFontFileAt(const char* path) {
    // Only a regular file is read, and opening never waits (a FIFO, a device).
    std::string why;
    const int fd = openRegularFile(path, why);
    if (fd < 0) return {{100, "No valid file at this path\n"}};
    // A read error leaves the rest out, as a file that ends early would.
    Bytes bytes;
    readAndClose(fd, maxFontBytes + 1, bytes, why);
    return readFontFileBytes(
        bytes, [path](Bytes& plain) { return unpackCompressed(path, maxFontBytes + 1, plain); });
}
