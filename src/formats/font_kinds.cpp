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
// before the rest of the stream is unpacked. With `keep`, what came out stays there.
ReadOutcome readGzippedBdf(GzipReader& z, Bytes first, bool byteValues, BitmapFont& font,
                           FontError& error, Cells cells, BdfLayout* layout, Bytes* keep) {
    Bytes buffer = std::move(first);
    Bytes& out = keep ? *keep : buffer;
    if (keep) out = std::move(buffer);
    bool tooLarge = false, firstGiven = false;
    const bool read = readBdf(
        [&](const uint8_t*& begin, const uint8_t*& end) {
            std::size_t from = 0;
            if (firstGiven) {
                if (!keep) out.clear();
                from = out.size();
                if (z.unpacked() > maxFontBytes || !z.read(out, piece)) return false;
                tooLarge = z.unpacked() > maxFontBytes;
                if (tooLarge) return false;
            }
            firstGiven = true;
            begin = out.data() + from;
            end = out.data() + out.size();
            return true;
        },
        byteValues, font, error, cells, layout);
    if (read) {
        // The rest of the stream must be whole too, though nothing more is read from it.
        for (Bytes rest; !tooLarge && z.read(keep ? out : rest, piece); rest.clear())
            tooLarge = z.unpacked() > maxFontBytes;
    }
    if (tooLarge) error = unpacksTooLarge(z, maxFontBytes);
    if (z.failed()) error = z.error();
    return read && !tooLarge && !z.failed() ? ReadOutcome::done : ReadOutcome::refused;
}

ReadOutcome outcomeOf(bool read) { return read ? ReadOutcome::done : ReadOutcome::refused; }

} // namespace

ReadOutcome readLinuxFont(ByteView data, bool bdfByteValues, BitmapFont& font, FontError& error,
                          Cells cells, LinuxFontLayout* layout) {
    if (layout) *layout = LinuxFontLayout{};
    PsfLayout* psf = layout ? &layout->psf : nullptr;
    BdfLayout* bdf = layout ? &layout->bdf : nullptr;
    const auto found = [&](FontKind kind, ReadOutcome outcome) {
        if (layout && outcome == ReadOutcome::done) layout->kind = kind;
        return outcome;
    };
    if (!isGzip(data)) {
        if (isPsf(data))
            return found(FontKind::psf, outcomeOf(readPsf(data, font, error, cells, psf)));
        if (isBdf(data))
            return found(FontKind::bdf,
                         outcomeOf(readBdf(data, bdfByteValues, font, error, cells, bdf)));
        return ReadOutcome::unknownKind;
    }
    if (layout) layout->gzipped = true;
    GzipReader z(data);
    Bytes unpacked;
    while (unpacked.size() < kindBytes && z.read(unpacked, kindBytes - unpacked.size())) {
    }
    if (z.failed()) {
        error = z.error();
        return ReadOutcome::refused;
    }
    if (isBdf(unpacked))
        return found(FontKind::bdf,
                     readGzippedBdf(z, std::move(unpacked), bdfByteValues, font, error, cells, bdf,
                                    layout ? &layout->unpacked : nullptr));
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
    if (!isPsf(unpacked)) return ReadOutcome::unknownKind;
    const ReadOutcome read =
        found(FontKind::psf, outcomeOf(readPsf(unpacked, font, error, cells, psf)));
    if (layout) layout->unpacked = std::move(unpacked);
    return read;
}
