#pragma once

#include "formats/font_file.h" // fontFileBytes: what a save writes

#include <cstdint>
#include <string>
#include <vector>

// What a save to a name writes: the kind its name says (.psf, .psf.gz, .bdf, .bdf.gz; .f08, .f14
// or .f16, a raw font of the current code page at that height; anything else a FONT file). A
// console font saved as its own kind is written back as it was read but for the edited glyphs;
// any other save goes through the conversion of vorla-convert. What the held set's file held
// and the set does not (heldLeftOut) is lost to any save.
struct SavePlan {
    Bytes bytes;                   // empty when nothing can be made of the font set
    std::string kindName;          // "FONT file", "PSF", "BDF", "raw font"
    std::vector<std::string> lost; // what the file cannot hold, a word or two each
    std::string blank;             // for a console font placed on a code page: what stays blank
};
SavePlan planSave(const char* path);
// "Lost: 256 glyphs, Unicode table" in lines of at most `width` characters, whole items each,
// then the blank line where there is one.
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
