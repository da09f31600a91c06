// Any bytes as a PNG glyph sheet: a refusal says where and what; a sheet that reads has a usable
// height and 256 glyphs, and written again at scale 1 it reads back to the same glyphs. Each
// input is also tried with every chunk's CRC mended, so that the decoder sees what a mutation
// did inside a chunk rather than stopping at its checksum.
#include "formats/png_sheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr std::size_t signatureSize = 8;
constexpr std::size_t chunkFrame = 12; // length, type, CRC

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "png fuzz: %s\n", what);
        std::abort();
    }
}

// The input ends where an unmapped page begins: libpng and zlib are not instrumented, so a
// read past the end of a heap block would go unseen, and one past this end faults.
struct Fenced {
    uint8_t* base = nullptr;
    std::size_t room = 0;
};

const uint8_t* fence(Fenced& f, const uint8_t* data, std::size_t size) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t need = size ? (size + page - 1) / page * page : page;
    if (need > f.room) {
        if (f.base) munmap(f.base, f.room + page);
        void* p =
            mmap(nullptr, need + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED || mprotect(static_cast<uint8_t*>(p) + need, page, PROT_NONE) != 0)
            __builtin_trap();
        f.base = static_cast<uint8_t*>(p);
        f.room = need;
    }
    uint8_t* at = f.base + f.room - size;
    if (size) std::memcpy(at, data, size);
    return at;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    read(fence(raw, data, size), size);

    if (size <= signatureSize) return 0;
    Bytes f(data, data + size);
    for (std::size_t at = signatureSize; at + chunkFrame <= f.size();) {
        const std::size_t length = get32(&f[at]);
        if (length > f.size() - at - chunkFrame) break;
        put32(&f[at + 8 + length], uint32_t(crc32(0, &f[at + 4], uInt(length + 4))));
        at += length + chunkFrame;
    }
    read(fence(mended, f.data(), f.size()), f.size());
    return 0;
}
