#include "formats/font_kinds.h"

#include "formats/bdf.h"
#include "formats/gzip.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"

#include "model/font_format.h"

#include <cstring>

FontKind fontKindOf(const Bytes& data) {
    // "FONT" begins both plain kinds; the loader tells them apart and checks the rest.
    if (data.size() >= 8 && data[0] == fontId0 && std::memcmp(data.data() + 1, fontId, 4) == 0)
        return FontKind::fontFile;
    if (data.size() >= 2 && data[0] == compressedId0 && data[1] == compressedId1)
        return FontKind::compressedFontFile;
    if (isPsf(data)) return FontKind::psf;
    if (isBdf(data)) return FontKind::bdf;
    if (isPng(data)) return FontKind::png;
    if (isGzip(data)) return FontKind::gzip;
    return FontKind::unknown;
}

ReadOutcome readLinuxFont(const Bytes& data, bool bdfByteValues, BitmapFont& font,
                          FontError& error) {
    const Bytes* bytes = &data;
    Bytes unpacked;
    if (isGzip(data)) {
        if (!gunzip(data, unpacked, maxFontBytes, error)) return ReadOutcome::refused;
        bytes = &unpacked;
    }
    if (isPsf(*bytes))
        return readPsf(*bytes, font, error) ? ReadOutcome::done : ReadOutcome::refused;
    if (isBdf(*bytes))
        return readBdf(*bytes, bdfByteValues, font, error) ? ReadOutcome::done
                                                           : ReadOutcome::refused;
    return ReadOutcome::unknownKind;
}
