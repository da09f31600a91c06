// The FONT kind of font file as bytes: read into a font set of its own, and a set written.
#pragma once

#include "formats/bitmap_font.h"
#include "formats/result.h"
#include "model/font_format.h" // FileEnding
#include "model/font_kind.h"
#include "model/fontset.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

// What a file gives: its font set, and what the set has no place for.
struct FontFileRead {
    Result result;         // 0 with the set read, or the loader's refusal (101 to 118)
    long missingBytes = 0; // the file ended early: the blocks these belong to stay zero (blank)
    OwnedFontSet set{};    // empty after a refusal
    // A PSF or BDF font read as itself (LinuxFonts::asPages), its pages the set's code pages;
    // kind none otherwise.
    ConsoleFont consoleFont{};
    // What the file holds that a FONT file has no place for, as a save names it before it
    // writes ("4 fonts of 6 rows"); empty when there is nothing.
    std::vector<std::string> leftOut{};
    // A FONT file's bytes after its data: after the furthest byte of any record read, wherever
    // the records stood; nothing for a file that ends early.
    FileEnding ending{};
    FontKind kind = FontKind::unknown; // what the file was read as (a FONT.NT file: fontFile)
};

// Turns a compressed font file into the bytes of a plain one; false when it cannot.
using UnpackCompressed = std::function<bool(Bytes& plain)>;

// How a PSF or BDF font becomes a font set: placed on the code page it covers (else 437) as one
// code page of its one height, or as itself, its glyphs in its own order as pages (consoleFont).
enum class LinuxFonts { asCodePage, asPages };

// Reads the bytes of a font file of the FONT or FONT.NT kind into a font set, every record
// checked as it is read and every offset laid out again at the end; a compressed one through
// `unpack` (what that gives must be plain: it is never unpacked again), and a PSF or BDF font
// (either gzip-compressed) as `how` says. A DR-DOS code-page file (DRFONT) becomes its code
// pages at 8, 14 and 16 rows, the others in leftOut; a yaff file its code pages (a font that
// names none on the one its characters cover, else 437), what it holds beyond them in leftOut;
// a raw font (256 glyphs of 8, 14 or 16 bytes) code page 437. On a refusal no set is read.
FontFileRead readFontFileBytes(std::span<const uint8_t> bytes, const UnpackCompressed& unpack,
                               LinuxFonts how = LinuxFonts::asCodePage);

// The refusal of a file larger than any font (maxFontBytes), which is not read: 118, as for the
// bytes of a PSF or BDF font that large.
Result largerThanAnyFont();

// A font set as the bytes of a FONT file: every record at its offset, then the trailer when
// asked for, or a file's own ending. Empty when the records do not describe a whole file.
enum class Trailer { with, without };
Bytes fontFileBytes(const FontSet& set, Trailer trailer);
Bytes fontFileBytes(const FontSet& set, const FileEnding& ending);
