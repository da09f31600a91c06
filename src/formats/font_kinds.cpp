#include "formats/font_kinds.h"

#include "formats/bdf.h"
#include "formats/drfont.h"
#include "formats/gzip.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"
#include "formats/raw_font.h"
#include "formats/unifont_hex.h"

#include "model/font_format.h"

#include <cstring>

namespace {

constexpr std::size_t piece = 64 * 1024;
// Enough of the unpacked stream to know its kind by.
constexpr std::size_t kindBytes = 64;

// A BDF font as it comes out of the stream, a piece at a time: a line too long is refused
// before the rest of the stream is unpacked.
ReadOutcome readGzippedBdf(GzipReader& z, Bytes first, bool byteValues, BitmapFont& font,
                           FontError& error, Cells cells) {
    Bytes buffer = std::move(first);
    bool tooLarge = false, firstGiven = false;
    const bool read = readBdf(
        [&](const uint8_t*& begin, const uint8_t*& end) {
            if (firstGiven) {
                buffer.clear();
                if (z.unpacked() > maxFontBytes || !z.read(buffer, piece)) return false;
                tooLarge = z.unpacked() > maxFontBytes;
                if (tooLarge) return false;
            }
            firstGiven = true;
            begin = buffer.data();
            end = buffer.data() + buffer.size();
            return true;
        },
        byteValues, font, error, cells);
    if (read) {
        // The rest of the stream must be whole too, though nothing more is read from it.
        for (Bytes rest; !tooLarge && z.read(rest, piece); rest.clear())
            tooLarge = z.unpacked() > maxFontBytes;
    }
    if (tooLarge) error = unpacksTooLarge(z, maxFontBytes);
    if (z.failed()) error = z.error();
    return read && !tooLarge && !z.failed() ? ReadOutcome::done : ReadOutcome::refused;
}

} // namespace

ReadOutcome readLinuxFont(const Bytes& data, bool bdfByteValues, BitmapFont& font, FontError& error,
                          Cells cells) {
    if (!isGzip(data)) {
        if (isPsf(data))
            return readPsf(data, font, error, cells) ? ReadOutcome::done : ReadOutcome::refused;
        if (isBdf(data))
            return readBdf(data, bdfByteValues, font, error, cells) ? ReadOutcome::done
                                                                    : ReadOutcome::refused;
        return ReadOutcome::unknownKind;
    }
    GzipReader z(data);
    Bytes unpacked;
    while (unpacked.size() < kindBytes && z.read(unpacked, kindBytes - unpacked.size())) {
    }
    if (z.failed()) {
        error = z.error();
        return ReadOutcome::refused;
    }
    if (isBdf(unpacked))
        return readGzippedBdf(z, std::move(unpacked), bdfByteValues, font, error, cells);
    while (z.read(unpacked, piece)) {
        if (unpacked.size() > maxFontBytes) {
            error = unpacksTooLarge(z, maxFontBytes);
            return ReadOutcome::refused;
        }
    }
    if (z.failed()) {
        error = z.error();
        return ReadOutcome::refused;
    }
    if (isPsf(unpacked))
        return readPsf(unpacked, font, error, cells) ? ReadOutcome::done : ReadOutcome::refused;
    return ReadOutcome::unknownKind;
}
