#include "fileio/writer.h"

#include "files/replace.h"
#include "model/font_format.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The file as it is built: the records go where their offsets say.
struct Image {
    std::vector<uint8_t> bytes;
    std::size_t pos = 0;
};

void put(Image& f, const void* data, std::size_t size) {
    if (f.bytes.size() < f.pos + size) f.bytes.resize(f.pos + size);
    std::memcpy(f.bytes.data() + f.pos, data, size);
    f.pos += size;
}

// The held offsets describe the compact layout, so every seek lands within what is written; one
// beyond it would mean a broken font set, and no file is made of that.
bool seekTo(Image& f, uint32_t offset) {
    if (offset > f.bytes.size()) return false;
    f.pos = offset;
    return true;
}

bool buildFile(Image& f) {
    const FontSet& s = fontSet;
    put(f, s.ffh, sizeof(FFH));
    if (!seekTo(f, s.ffh->fihOffset)) return false;
    put(f, s.fih, sizeof(FIH));
    for (int i = 0; i < s.fih->numCodepages; i++) {
        if (i > 0 && !seekTo(f, s.cpeh[i - 1]->nextCpehOffset)) return false;
        put(f, s.cpeh[i], sizeof(CPEH));
        if (!seekTo(f, s.cpeh[i]->cpihOffset)) return false;
        put(f, s.cpih[i], sizeof(CPIH));
        for (int j = 0; j < s.cpih[i]->numFonts; j++) {
            const SFH* font = s.sfh[i][j];
            const uint8_t* bitmap = bitmapOf(i, font->height);
            if (!bitmap) return false;
            put(f, font, sizeof(SFH));
            put(f, bitmap, 256u * font->height);
        }
    }
    put(f, fileTrailer, sizeof fileTrailer - 1);
    return true;
}

int16_t cannotCreate() {
    std::snprintf(message, messageSize, "200:Cannot create file at this path\n");
    return 200;
}

} // namespace

std::vector<uint8_t> fontFileBytes() {
    Image file;
    if (!fontSet.fih || !buildFile(file)) return {};
    return std::move(file.bytes);
}

int16_t saveFontFile() { return saveFontFileTo(fileName); }

int16_t saveFontFileTo(const char* path) {
    if (!fontSet.fih || path[0] == '\0') return cannotCreate();
    const std::vector<uint8_t> bytes = fontFileBytes();
    std::string why;
    if (bytes.empty() || !replaceFile(path, bytes, why)) return cannotCreate();
    std::snprintf(message, messageSize, "OK");
    return 0;
}
