// Every kind of font file the programs read or write, one row each: its names, how its content
// is known, its reader and writer, and what it can hold. Which kind a name asks for, the kinds
// vorla-convert writes and the endings completion offers all come from here.
#pragma once

#include "formats/bitmap_font.h"
#include "formats/code_page_font.h"
#include "formats/font_kinds.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The kinds an output can be written as; byName: the one its name asks for.
enum class OutputFormat { byName, cpi, psf, psf1, bdf, png, raw, hex, yaff };

// How much of a Unicode table a kind holds.
enum class UnicodeTable {
    none,
    onePerGlyph, // one character for each glyph
    whole,       // every character of every glyph, and sequences
};

// One font of one code page, as a one-font writer takes it.
struct OneFont {
    const BitmapFont& font;
    uint16_t codepage;
    bool byteValues = false;             // BDF: encodings are byte values, not Unicode
    std::span<const ByteFill> fill = {}; // hex: the bytes left blank have no line
    int scale = 4;                       // PNG: picture pixels per glyph pixel
};

// How a kind's content is known, in the order they are tried: by its first bytes, by its text,
// by its size alone.
enum class KnownBy { firstBytes, text, size };

struct FontKindRow {
    FontKind content; // the kind fontKindOf gives its bytes
    KnownBy knownBy;
    bool (*known)(const Bytes& data); // nullptr: as another row of the same content
    OutputFormat output;              // what it is written as; byName when it is only read
    const char* name;                 // "FONT file", "PSF 2": what vorla-convert says it wrote
    const char* family;               // as the editor's save names it: "PSF" for either version
    const char* word;                 // --format's word; nullptr when it is only read
    // The names that ask for it (lower case; a name may be in any case): those its messages
    // list, then others; and names its files carry that are only read (".fnt"). A null entry
    // ends each list.
    std::array<const char*, 4> endings;
    std::array<const char*, 2> alsoAsks;
    std::array<const char*, 3> readEndings;
    bool gzipToo; // read gzip-compressed as well, and so named with ".gz" after
    // What a file of the kind holds: code pages, fonts of a code page, glyphs of a font (0 for
    // any number of each), and of a Unicode table.
    int codePages, heights, glyphs;
    UnicodeTable unicode;
    bool editorOpens, editorSaves, convertReads, convertWrites;
    // The reader of one font and the writer of one font, where the kind holds one font of one
    // code page (the FONT kind's set has readFontFileBytes and fontFileBytes); notes say what
    // the writing could not give.
    bool (*readFont)(const Bytes& data, BitmapFont& font, FontError& error);
    Bytes (*writeFont)(const OneFont& font, std::vector<std::string>& notes);
    // The words of --help that name it: "PSF (.psf, .psf.gz)".
    const char* helpName;
};

// Every row, in the order their contents are tried.
std::span<const FontKindRow> fontKindRows();
const FontKindRow& rowOf(OutputFormat format);
// The row a name asks for by its ending, past any ".gz"; nullptr when none does. Among the rows
// the editor saves when `editorSaves` is set.
const FontKindRow* rowOfName(const std::string& name, bool editorSaves = false);
// The row a name's ending names: one that asks for its kind (as rowOfName), else one whose files
// carry it though it asks for none (".fnt", ".cpx", ".ttf"); nullptr for none.
const FontKindRow* rowOfEnding(const std::string& name);
// How many of the name's last characters are the ending of this row it ends in, with any ".gz"
// after it; 0 for none.
std::size_t endingLength(const FontKindRow& row, const std::string& name);
// The row of a --format word; nullptr for none.
const FontKindRow* rowOfWord(const std::string& word);

// The format an output name asks for: byName when it names none.
OutputFormat formatOfName(const std::string& output);

// Whether a name ends in .gz, in any case: the file is gzip-compressed.
bool namesGzip(const std::string& name);

// The height that an output's name or kind fixes (.f08, .f14, .f16, with or without .gz; 16
// for hex); 0 for any.
int heightOfOutput(const std::string& output, OutputFormat format);

// A code page's font (256 glyphs of one height) as the file its row writes, with the code
// page's Unicode table (for BDF unless byteValues; a code page without one has its ASCII
// alone); notes say what could not be given. Empty for a kind that holds no single font.
Bytes codePageFontBytes(OutputFormat format, const OneFont& font, std::vector<std::string>& notes);

// A console font's glyphs (every one, with its characters: editedConsoleFont's) as a PSF 2, PSF 1
// or BDF file; empty for any other format. Where c, as read, is of that kind and holds as many
// glyphs of the same height, it is written back as it was but for the glyphs (a PSF of either
// version is kept so only by the format of its own version). `lost` gets what the file has no
// place for, a word or two each, as the editor's save names it: "BDF properties", "12 Unicode
// mappings".
Bytes consoleFontAs(OutputFormat format, const ConsoleFont& c, const BitmapFont& glyphs,
                    std::vector<std::string>& lost);

// "1 glyph", "5 glyphs": a count of what a file has no place for.
std::string counted(std::size_t n, const char* one, const char* many);

// What --help says of the kinds, as one line: "Converts fonts between FONT files (.cpi), ...
// and reads DRFONT files."
std::string kindsHelp();
// The --format words as a list: "cpi, psf, psf1, bdf, png, raw or hex".
std::string formatWords();
// The kinds the editor opens, as its --help names them: "a FONT or FONT.NT file (.cpi), a
// compressed FONT file (.cpx), ... or a PCF or OpenType bitmap font (.pcf, .pcf.gz, .otb)".
std::string editorKinds();
// The endings a program's completion offers, "cpi|cpx|psf|psf.gz|...": those the editor opens,
// or those vorla-convert reads and writes.
std::string completionEndings(bool editor);
