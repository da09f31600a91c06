#include "files/convert_files.h"

#include "files/converter.h"
#include "files/replace.h"
#include "formats/font_kinds.h"

namespace {

bool readInput(const std::string& path, Bytes& data, std::string& why) {
    return readRegularFile(path, maxFontBytes + 1, data, why);
}

bool unpackInput(const std::string& path, Bytes& plain) {
    std::string why;
    return unpackCompressed(path.c_str(), maxFontBytes + 1, plain, why);
}

} // namespace

const ConvertFiles convertFiles{readInput, unpackInput, replaceFile};
