// Inputs made to hurt the readers: numbers at the edge of their type, a picture that declares
// more than it holds, a gzip stream that unpacks to one endless line, a file of gigabytes that
// holds nothing. Shared by the refusal table and the memory-limit table.
#pragma once

#include "font_bytes.h"

#include <cstdint>
#include <string>

namespace safety {

// A BDF font whose one glyph box is placed near the end of the range of long.
inline std::string bdfBoxAtTheEdge(const std::string& cellOffsets = "0 -4",
                                   const std::string& glyphOffsets = "0 9223372036854775800") {
    std::string s = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 " + cellOffsets +
                    "\nCHARS 1\nSTARTCHAR a\nENCODING 65\nBBX 8 16 " + glyphOffsets + "\nBITMAP\n";
    for (int r = 0; r < 16; r++)
        s += "FF\n";
    return s + "ENDCHAR\nENDFONT\n";
}

// A PNG of the largest sheet the reader accepts, 8209 x 16401 gray pixels, with a few bytes of
// image data: a header the size of a 135 MB picture, and nothing to fill it.
fonttest::Bytes pngDeclaringTheLargestSheet();

// A PNG whose second chunk claims 1951551059 bytes, a few of which follow: libpng allocates
// what a chunk claims before it reads it.
constexpr std::size_t claimingChunkAt = 33;
fonttest::Bytes pngWithAChunkPastTheEnd();

// gzip of `head`, then `count` bytes `fill`, then `tail`, made a piece at a time.
fonttest::Bytes gzipOfLongRun(const std::string& head, char fill, std::size_t count,
                              const std::string& tail);

// A BDF text whose second line (a comment) is 63 MiB long.
constexpr std::size_t longLineBytes = std::size_t(63) << 20;
fonttest::Bytes gzipOfBdfWithALongLine();

// A file of `size` bytes that holds `head` and otherwise nothing: sparse, no disk used.
constexpr std::uint64_t sparseSize = std::uint64_t(10) << 30;
bool makeSparseFile(const std::string& path, const fonttest::Bytes& head, std::uint64_t size);

} // namespace safety
