#pragma once

#include "formats/font_file.h"  // fontFileBytes: what a save writes
#include "formats/kind_table.h" // FontKindRow

#include <cstdint>
#include <string>
#include <vector>

// What a save to a name writes: the kind its ending names (.cpi, .psf, .psf1, .bdf, .yaff, .png,
// .hex, .f08, .f14, .f16 and .fnt, and those with .gz the table allows), else the kind the file
// was read as where the editor writes it, else a FONT file. A name whose ending names a kind the
// editor cannot write here (.cpx, .ttf, .pcf, a hex of a font without 16 rows) gets that other
// kind too, and the question names both. A console font saved as its own kind is written back as
// it was read but for the edited glyphs; any other save goes through the conversion of
// vorla-convert. What the held set's file held and the set does not (heldLeftOut) is lost to any
// save.
struct SavePlan {
    Bytes bytes;                   // empty when nothing can be made of the font set
    std::string kindName;          // "FONT file", "PSF", "BDF", "raw font"
    std::vector<std::string> lost; // what the file cannot hold, a word or two each
    std::string blank;             // for a console font placed on a code page: what stays blank
    std::string notKind;           // the kind the name's ending names, where another is written
    std::string offered;           // then the name with the ending of the kind written
};
// The row of the kind a save under this name writes; `unwritten`, where given, gets the row the
// name's ending names where that is another (nullptr where it is none).
const FontKindRow& kindOfSave(const char* path, const FontKindRow** unwritten = nullptr);
SavePlan planSave(const char* path);
// "Lost: 256 glyphs, Unicode table" in lines of at most `width` characters, whole items each,
// then the blank line where there is one; before them "Not a compressed FONT file" where the
// name's kind is not written, and after them the name offered instead.
std::vector<std::string> lossLines(const SavePlan& plan, std::size_t width);

// The open document's font set as the bytes of a FONT file, as a save writes it: after the data
// the bytes the file it was read from held there, else the editor's trailer.
Bytes fontFileBytes();

// Writes the held font set to the file named in fileName; 0 or 200.
int16_t saveFontFile();
// The same, to the file at this path.
int16_t saveFontFileTo(const char* path);
// The plan written to the file at path; 0 or 200.
int16_t writePlanned(const char* path, const SavePlan& plan);
// The extension of the kind the held font set was read as, with .gz where it was compressed;
// "" for a FONT set.
std::string heldKindExtension();
