// Any bytes as a PNG glyph sheet: a refusal says where and what; a sheet that reads has a usable
// height and 256 glyphs, and written again at scale 1 it reads back to the same glyphs. Each
// input is also tried with every chunk's CRC mended, so that the decoder sees what a mutation
// did inside a chunk rather than stopping at its checksum.
#include "formats/png_sheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "fence.h"

namespace {

constexpr std::size_t signatureSize = 8;
constexpr std::size_t chunkFrame = 12; // length, type, CRC

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "png fuzz: %s\n", what);
        std::abort();
    }
}

Fenced raw, mended;

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

void read(const uint8_t* data, std::size_t size) {
    BitmapFont font;
    FontError error;
    if (!readPngSheet(data, size, font, error)) {
        check(!error.where.empty() && !error.what.empty(), "a refusal without its reason");
        return;
    }
    check(usableHeight(font.height), "a height other than 8, 14 or 16");
    check(font.numGlyphs() == std::size_t(glyphCount), "not 256 glyphs");
    const Bytes again = writePngSheet(font, 1);
    check(!again.empty(), "a sheet that read did not write");
    BitmapFont back;
    check(readPngSheet(again, back, error), "a written sheet did not read");
    check(back.height == font.height && back.glyphs == font.glyphs, "the sheet changed the glyphs");
}

// A sheet of any cell, when its text chunk names one.
void readAnyCell(const uint8_t* data, std::size_t size) {
    BitmapFont font;
    FontError error;
    if (!readPngSheet(data, size, font, error, Cells::any)) {
        check(!error.where.empty() && !error.what.empty(), "a refusal without its reason");
        return;
    }
    check(font.width >= 1 && font.width <= mostWidth && font.height >= 1 &&
              font.height <= mostRows && font.numGlyphs() == std::size_t(glyphCount),
          "not 256 glyphs of up to 32 x 32");
    const Bytes again = writePngSheet(font, 1);
    check(!again.empty(), "a sheet of any cell that read did not write");
    BitmapFont back;
    check(readPngSheet(again, back, error, Cells::any), "a written sheet of any cell did not read");
    check(back.width == font.width && back.height == font.height && back.glyphs == font.glyphs,
          "the sheet changed the glyphs of its cell");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    read(fence(raw, data, size), size);
    readAnyCell(fence(raw, data, size), size);

    if (size <= signatureSize) return 0;
    Bytes f(data, data + size);
    for (std::size_t at = signatureSize; at + chunkFrame <= f.size();) {
        const std::size_t length = get32(&f[at]);
        if (length > f.size() - at - chunkFrame) break;
        put32(&f[at + 8 + length], uint32_t(crc32(0, &f[at + 4], uInt(length + 4))));
        at += length + chunkFrame;
    }
    read(fence(mended, f.data(), f.size()), f.size());
    readAnyCell(fence(mended, f.data(), f.size()), f.size());
    return 0;
}
