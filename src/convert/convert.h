// The work of vorla-convert: fonts from any number of inputs into one output file.
#pragma once

#include "formats/bitmap_font.h"
#include "formats/code_page_font.h"
#include "formats/kind_table.h" // OutputFormat, and which one a name asks for

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum ConvertStatus : int {
    convertDone = 0,
    convertUnreadable = 1, // an input cannot be read or is of no known kind
    convertDamaged = 2,    // an input is damaged or cannot become what was asked for
    convertUnwritable = 3,
    convertUsage = 4,
};

struct ConvertRequest {
    std::vector<std::string> inputs;
    std::string output;
    OutputFormat format = OutputFormat::byName; // byName: by the output's extension
    // Taken from a FONT or DRFONT input (empty: all), and given to any other input (empty: the
    // code page its Unicode table covers, else 437). Inputs for a code page and height that an
    // earlier input gave already fill only the characters still blank.
    std::vector<uint16_t> codepages;
    // Taken from a FONT or DRFONT input, or a PCF or OTB font's strikes (empty: all); drawn from
    // a scalable font (empty: 8, 14 and 16 for a FONT file, else 16).
    std::vector<int> heights;
    int pixelSize = 0;        // a scalable font's pixels per em; 0: the largest that fits
    bool fit = false;         // fonts of 1 to 32 rows and 5 to 8 columns fitted to a code page's
    bool listMissing = false; // every byte left blank, in `missing` of the report
    bool byteValues = false;  // BDF encodings are the code page's byte values, not Unicode
    int scale = 4;            // PNG: picture pixels per glyph pixel, each way
    bool withText = false;    // PNG: a line of `text` (UTF-8) instead of the sheet
    std::string text;
};

struct ConvertReport {
    int status = convertDone;
    std::string error;              // for any other status: one line, what and where
    std::vector<std::string> notes; // warnings, one line each
    std::string done;               // for status 0: what was written
    // For status 0 when asked: "cp437 8x16 0xB3 U+2502", a line for each byte left blank.
    std::vector<std::string> missing;
};

// How a conversion reaches the files it is named: the program that runs it gives the routines.
enum class InputRead { read, tooLarge, failed };
struct ConvertFiles {
    // An input's bytes, when it holds no more than maxFontBytes; one larger is tooLarge, and is
    // not read when its size says so; failed with the reason.
    InputRead (*read)(const std::string& path, Bytes& data, std::string& why);
    // A compressed font file turned into a plain one by the converter; false when it cannot be.
    bool (*unpack)(const std::string& path, Bytes& plain);
    // The output put in place whole; false with the reason.
    bool (*replace)(const std::string& path, const Bytes& data, std::string& why);
};

// Reads every input, builds what the request asks for and replaces the output with it. The
// output is untouched unless the status is 0.
ConvertReport convertFonts(const ConvertRequest& request, const ConvertFiles& files);
