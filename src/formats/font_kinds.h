// Which kind of font file some bytes are, known by their content.
#pragma once

#include "formats/bdf.h"
#include "formats/bitmap_font.h"
#include "formats/psf.h"
#include "model/font_kind.h"

// By the table of kinds (kind_table.h).
FontKind fontKindOf(const Bytes& data);

// More than any 8-pixel-wide bitmap font needs, even with every Unicode character: a bound on
// reading and unpacking.
constexpr std::size_t maxFontBytes = std::size_t(64) << 20;

enum class ReadOutcome { done, unknownKind, refused };

// What a reader of a PSF or BDF found beside its glyphs, for the font to be written back in
// place: where its parts lie, and the bytes they lie in where those came out of a gzip stream.
struct LinuxFontLayout {
    FontKind kind = FontKind::unknown; // psf or bdf
    bool gzipped = false;
    Bytes unpacked; // what the gzip stream held, when it was one
    PsfLayout psf;
    BdfLayout bdf;
};

// A PSF or BDF font, plain or gzip-compressed. unknownKind (nothing said in `error`) when the
// bytes, unpacked, are neither; a damaged gzip stream is refused whatever it holds, unless what
// came out before the damage was refused first. A BDF font is read as it is unpacked, so that a
// line too long stops the unpacking. `layout`, where given, is filled when the font is read.
ReadOutcome readLinuxFont(ByteView data, bool bdfByteValues, BitmapFont& font, FontError& error,
                          Cells cells = Cells::usable, LinuxFontLayout* layout = nullptr);
