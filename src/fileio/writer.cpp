#include "fileio/writer.h"

#include "fileio/outcome.h"
#include "files/replace.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <string>
#include <vector>

namespace {

int16_t cannotCreate(std::string why) {
    return toMessage({200, "Cannot create file at this path\n", std::move(why)}, "");
}

} // namespace

int16_t saveFontFile() { return saveFontFileTo(fileName); }

int16_t saveFontFileTo(const char* path) {
    if (!fontSet.fih) return cannotCreate("");
    const std::vector<uint8_t> bytes = fontFileBytes();
    if (bytes.empty()) return cannotCreate("");
    std::string why;
    if (!replaceFile(path, bytes, why)) return cannotCreate(why);
    return toMessage({}, "OK");
}
