// The kinds of font file there are, as the table of kinds (formats/kind_table.h) knows them by
// their content: the open document keeps the one its file was read as.
#pragma once

enum class FontKind {
    unknown,
    fontFile,
    compressedFontFile,
    drfont,
    psf,
    bdf,
    png,
    gzip,
    unifontHex,
    scalableFont,  // TrueType, OpenType and their collections
    bitmapStrikes, // PCF, and OpenType of bitmaps alone
    yaff,
    rawFont, // known by its size alone: tried last
};
