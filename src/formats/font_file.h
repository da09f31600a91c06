// The FONT kind of font file as bytes: read into the held font set, and the held set written.
#pragma once

#include "formats/bitmap_font.h"
#include "formats/result.h"
#include "model/fontset.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

struct FontFileRead {
    Result result;         // 0 with the set held, or the loader's refusal (101 to 118)
    long missingBytes = 0; // the file ended early: the blocks these belong to stay zero (blank)
};

// Turns a compressed font file into the bytes of a plain one; false when it cannot.
using UnpackCompressed = std::function<bool(Bytes& plain)>;

// How a PSF or BDF font is held: placed on the code page it covers (else 437) as one code page
// of its one height, or as itself, its glyphs in its own order as pages (heldConsoleFont).
enum class LinuxFonts { asCodePage, asPages };

// What the held font set's file holds that a FONT file has no place for, as a save names it
// before it writes ("4 fonts of 6 rows"); empty when there is nothing.
extern std::vector<std::string> heldLeftOut;

// Reads the bytes of a font file of the FONT or FONT.NT kind into the empty held font set, every
// record checked as it is read and every offset laid out again at the end; a compressed one
// through `unpack` (what that gives must be plain: it is never unpacked again), and a PSF or BDF
// font (either gzip-compressed) as `how` says. A DR-DOS code-page file (DRFONT) becomes its
// code pages at 8, 14 and 16 rows, the others in heldLeftOut; a raw font (256 glyphs of 8, 14 or
// 16 bytes) code page 437. On a refusal nothing is held.
FontFileRead readFontFileBytes(std::span<const uint8_t> bytes, const UnpackCompressed& unpack,
                               LinuxFonts how = LinuxFonts::asCodePage);

// The refusal of a file larger than any font (maxFontBytes), which is not read: 118, as for the
// bytes of a PSF or BDF font that large.
Result largerThanAnyFont();

// The held font set as the bytes of a FONT file: every record at its offset, then the trailer.
// Empty when the held records do not describe a whole file.
Bytes fontFileBytes();
// The same for a font set of records held elsewhere; the trailer only when asked for.
enum class Trailer { with, without };
Bytes fontFileBytes(const FontSet& set, Trailer trailer);
