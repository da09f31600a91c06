// The fixed values of a font file's records, for every place that builds or checks them.
#pragma once

#include "model/fontset.h"

#include <cstdint>
#include <cstring>
#include <vector>

constexpr uint8_t fontId0 = 0xFF;       // first byte of a plain font file
constexpr char fontId[] = "FONT   ";    // the kind written and held in memory
constexpr char fontIdNt[] = "FONT.NT";  // read, with offsets counted from each CPEH
constexpr uint8_t compressedId0 = 0x81; // a compressed file's first two bytes
constexpr uint8_t compressedId1 = 0xFC;
constexpr uint16_t pointerCount = 1;         // FFH pnum
constexpr uint8_t pointerType = 1;           // FFH ptyp
constexpr uint16_t screenDevice = 1;         // CPEH deviceType
constexpr char newDeviceName[] = "EGA     "; // what a code page the editor makes is named
constexpr uint16_t cpihVersion = 1;          // CPIH version
constexpr uint8_t glyphWidth = 8;            // SFH width
constexpr uint16_t glyphCount = 256;         // SFH numChars
// Written after the data of a saved file that brought nothing of its own there: a set the
// editor made, or a file that ended with its data.
constexpr char fileTrailer[] = "\r\nThis file was created with the VORLA editor version 1.3a";

// What a FONT file holds after its data (another program's notice, with its copyright line):
// written back after the data, so that a file loaded and saved unchanged is the same file.
struct FileEnding {
    std::vector<uint8_t> after; // empty: nothing after the data
    // The last code page's entry pointed at the end of the data rather than being 0, as some
    // tools write it: a save points it at the end of its own data.
    bool lastEntryPointsOn = false;
};

static_assert(sizeof fontId == 8 && sizeof fontIdNt == 8 && sizeof newDeviceName == 9);

// The records of what the program makes itself, for a new font set, code page or font: every
// field the format fixes is set, every other one zero.
inline void initFileHeader(FFH& h) {
    h = FFH{};
    h.id0 = fontId0;
    std::memcpy(h.id, fontId, sizeof h.id);
    h.pnum = pointerCount;
    h.ptyp = pointerType;
}
inline void initCodePageEntry(CPEH& e, uint16_t codepage) {
    e = CPEH{};
    e.cpehSize = sizeof(CPEH);
    e.deviceType = screenDevice;
    std::memcpy(e.deviceName, newDeviceName, sizeof e.deviceName);
    e.codepage = codepage;
}
inline void initCodePageInfo(CPIH& info, uint16_t numFonts) {
    info = CPIH{};
    info.version = cpihVersion;
    info.numFonts = numFonts;
}
inline void initFontHeader(SFH& f, int height) {
    f = SFH{};
    f.height = static_cast<uint8_t>(height);
    f.width = glyphWidth;
    f.numChars = glyphCount;
}
