#include "formats/raw_font.h"

#include "model/font_format.h"

bool isRawFont(ByteView data) {
    return data.size() % glyphCount == 0 && usableHeight(long(data.size() / glyphCount));
}

bool readRawFont(ByteView data, BitmapFont& font, FontError& error) {
    font = BitmapFont{};
    if (!isRawFont(data)) {
        error = {"size", std::to_string(data.size()) + " bytes",
                 "a raw font is 256 glyphs of 8, 14 or 16 bytes"};
        return false;
    }
    font.height = int(data.size() / glyphCount);
    font.glyphs.assign(data.begin(), data.end());
    return true;
}

Bytes writeRawFont(const BitmapFont& font) { return font.glyphs; }
