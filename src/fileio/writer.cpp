#include "fileio/writer.h"

#include "files/replace.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int16_t cannotCreate() {
    std::snprintf(message, messageSize, "200:Cannot create file at this path\n");
    return 200;
}

} // namespace

int16_t saveFontFile() { return saveFontFileTo(fileName); }

int16_t saveFontFileTo(const char* path) {
    if (!fontSet.fih || path[0] == '\0') return cannotCreate();
    const std::vector<uint8_t> bytes = fontFileBytes();
    std::string why;
    if (bytes.empty() || !replaceFile(path, bytes, why)) return cannotCreate();
    std::snprintf(message, messageSize, "OK");
    return 0;
}
