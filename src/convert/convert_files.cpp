#include "convert/convert_files.h"

#include "files/converter.h"
#include "files/replace.h"
#include "formats/font_kinds.h"

#include <unistd.h>

namespace {

InputRead readInput(const std::string& path, Bytes& data, std::string& why) {
    const int fd = openRegularFile(path.c_str(), why);
    if (fd < 0) return InputRead::failed;
    if (sizeIsPast(fd, maxFontBytes)) {
        close(fd);
        return InputRead::tooLarge;
    }
    // One byte more than any font tells a file that grew meanwhile.
    if (!readAndClose(fd, maxFontBytes + 1, data, why)) return InputRead::failed;
    return data.size() > maxFontBytes ? InputRead::tooLarge : InputRead::read;
}

bool unpackInput(const std::string& path, Bytes& plain) {
    std::string why;
    return unpackCompressed(path.c_str(), maxFontBytes + 1, plain, why);
}

} // namespace

const ConvertFiles convertFiles{readInput, unpackInput, replaceFile};
