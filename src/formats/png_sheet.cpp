#include "formats/png_sheet.h"

#include <png.h>

#include <algorithm>

namespace {

constexpr uint8_t ink = 0, paper = 255, grid = 176;
constexpr uint8_t inkBelow = 128; // a picture pixel darker than this is a lit glyph pixel
constexpr uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate's own bound: no stream unpacks to more than 1032 times its size.
constexpr uint64_t deflateMostRatio = 1032;
constexpr std::size_t chunkHead = 8;   // a chunk's length and type
constexpr std::size_t chunkFrame = 12; // length, type and CRC around a chunk's data
constexpr std::size_t ihdrDepth = 8 + 8 + 8, ihdrColour = ihdrDepth + 1;
constexpr uint8_t colourChannels[7] = {1, 0, 3, 1, 2, 0, 4}; // by PNG colour type

struct Picture {
    int width = 0, height = 0;
    Bytes gray; // one byte per pixel, row by row
    uint8_t& at(int x, int y) { return gray[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

Bytes encodePixels(int width, int height, png_uint_32 format, const Bytes& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

Bytes encode(const Picture& pic) {
    return encodePixels(pic.width, pic.height, PNG_FORMAT_GRAY, pic.gray);
}

void drawGlyph(Picture& pic, const BitmapFont& font, std::size_t glyph, int x0, int y0, int scale) {
    for (int r = 0; r < font.height; r++) {
        const uint8_t row = font.glyphs[glyph * std::size_t(font.height) + std::size_t(r)];
        for (int c = 0; c < glyphWidth; c++) {
            const uint8_t v = row & (0x80 >> c) ? ink : paper;
            for (int dy = 0; dy < scale; dy++)
                for (int dx = 0; dx < scale; dx++)
                    pic.at(x0 + c * scale + dx, y0 + r * scale + dy) = v;
        }
    }
}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

const uint8_t idat[4] = {'I', 'D', 'A', 'T'}, iend[4] = {'I', 'E', 'N', 'D'};

// Whether the chunk that begins here (with its length) is of this type.
bool isChunk(const uint8_t* chunk, const uint8_t* type) {
    return std::equal(type, type + 4, chunk + 4);
}

// The bytes of compressed image data (every IDAT chunk's) the file holds.
uint64_t imageDataBytes(const uint8_t* data, std::size_t size) {
    uint64_t total = 0;
    for (std::size_t at = sizeof pngSignature; at + chunkFrame <= size;) {
        const uint64_t length = bigEndian32(data + at);
        if (isChunk(data + at, iend)) break;
        if (isChunk(data + at, idat)) total += length;
        at += std::size_t(std::min<uint64_t>(length + chunkFrame, size));
    }
    return total;
}

// The first chunk that claims more bytes than the file has left, or size when none does:
// libpng allocates a chunk's length before it reads, gigabytes for a few bytes of file.
std::size_t chunkPastTheEnd(const uint8_t* data, std::size_t size) {
    // From the moment its length and type are there, libpng takes a chunk as coming.
    for (std::size_t at = sizeof pngSignature; at + chunkHead <= size;) {
        const std::size_t length = bigEndian32(data + at);
        if (uint64_t(length) + chunkFrame > size - at) return at;
        if (isChunk(data + at, iend)) break; // what follows is never read
        at += length + chunkFrame;
    }
    return size;
}

// Whether the file's image data can be what its header says, at the densest compression
// there is: the least it unpacks to for w x h pixels against the most its data can give.
bool dataCanFill(const uint8_t* data, std::size_t size, long w, long h, uint64_t& compressed) {
    compressed = imageDataBytes(data, size);
    const uint8_t colour = size > ihdrColour ? data[ihdrColour] : 0;
    const uint64_t bits = (size > ihdrDepth ? data[ihdrDepth] : 8) *
                          uint64_t(colour < sizeof colourChannels ? colourChannels[colour] : 1);
    const uint64_t least = uint64_t(w) * uint64_t(h) * bits / 8;
    return least <= compressed * deflateMostRatio;
}

} // namespace

bool isPng(const Bytes& data) {
    return data.size() >= sizeof pngSignature &&
           std::equal(pngSignature, pngSignature + sizeof pngSignature, data.begin());
}

Bytes writePngSheet(const BitmapFont& font, int scale) {
    const int cellW = glyphWidth * scale, cellH = font.height * scale;
    Picture pic;
    pic.width = sheetColumns * (cellW + 1) + 1;
    pic.height = sheetColumns * (cellH + 1) + 1;
    pic.gray.assign(std::size_t(pic.width) * std::size_t(pic.height), grid);
    for (std::size_t g = 0; g < std::size_t(glyphCount) && g < font.numGlyphs(); g++)
        drawGlyph(pic, font, g, 1 + int(g % sheetColumns) * (cellW + 1),
                  1 + int(g / sheetColumns) * (cellH + 1), scale);
    return encode(pic);
}

Bytes writePngGray(int width, int height, const Bytes& gray) {
    if (width <= 0 || height <= 0 || gray.size() != std::size_t(width) * std::size_t(height))
        return {};
    Picture pic;
    pic.width = width;
    pic.height = height;
    pic.gray = gray;
    return encode(pic);
}

Bytes writePngRgb(int width, int height, const Bytes& rgb) {
    if (width <= 0 || height <= 0 || rgb.size() != 3 * std::size_t(width) * std::size_t(height))
        return {};
    return encodePixels(width, height, PNG_FORMAT_RGB, rgb);
}

long long lineWidth(std::size_t characters, int scale) {
    return static_cast<long long>(characters) * glyphWidth * scale;
}
long long lineHeight(const BitmapFont& font, int scale) {
    return static_cast<long long>(font.height) * scale;
}

Bytes writePngLine(const BitmapFont& font, const Bytes& text, int scale) {
    if (lineWidth(text.size(), scale) * lineHeight(font, scale) > maxPicturePixels) return {};
    Picture pic;
    pic.width = int(lineWidth(text.size(), scale));
    pic.height = int(lineHeight(font, scale));
    pic.gray.assign(std::size_t(pic.width) * std::size_t(pic.height), paper);
    for (std::size_t k = 0; k < text.size(); k++)
        drawGlyph(pic, font, text[k], int(k) * glyphWidth * scale, 0, scale);
    return encode(pic);
}

bool readPngSheet(const Bytes& data, BitmapFont& font, FontError& error) {
    return readPngSheet(data.data(), data.size(), font, error);
}

bool readPngSheet(const uint8_t* data, std::size_t size, BitmapFont& font, FontError& error) {
    font = BitmapFont{};
    if (const std::size_t at = chunkPastTheEnd(data, size); at < size) {
        error = {"byte " + std::to_string(at), "damaged PNG",
                 "a chunk of " + std::to_string(bigEndian32(data + at)) +
                     " bytes, past the end of the file"};
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = {"PNG", "damaged PNG", image.message};
        return false;
    }
    const long w = long(image.width), h = long(image.height);
    const long scale =
        (w - 1) / sheetColumns >= glyphWidth + 1 ? ((w - 1) / sheetColumns - 1) / glyphWidth : 0;
    long height = 0;
    bool sized =
        scale >= 1 && scale <= maxScale && w == sheetColumns * (glyphWidth * scale + 1) + 1;
    if (sized) {
        const long cellH = (h - 1) / sheetColumns - 1;
        sized = (h - 1) % sheetColumns == 0 && cellH % scale == 0 && usableHeight(cellH / scale);
        height = sized ? cellH / scale : 0;
    }
    if (!sized) {
        png_image_free(&image);
        error = {"size", "not a glyph sheet",
                 std::to_string(w) + " x " + std::to_string(h) +
                     " pixels are no 16 x 16 glyphs of 8 x 8, 14 or 16 with their grid"};
        return false;
    }
    // Before the picture is made: a small file that declares the largest sheet has no data to
    // fill it with.
    uint64_t compressed = 0;
    if (!dataCanFill(data, size, w, h, compressed)) {
        png_image_free(&image);
        error = {"PNG", "damaged PNG",
                 std::to_string(w) + " x " + std::to_string(h) + " pixels cannot come from " +
                     std::to_string(compressed) + " bytes of image data"};
        return false;
    }
    image.format = PNG_FORMAT_GRAY;
    Picture pic;
    pic.width = int(w);
    pic.height = int(h);
    pic.gray.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.gray.data(), 0, nullptr)) {
        error = {"PNG", "damaged PNG", image.message};
        png_image_free(&image);
        return false;
    }
    font.height = int(height);
    font.glyphs.assign(std::size_t(glyphCount) * std::size_t(height), 0);
    const int s = int(scale), cellW = glyphWidth * s, cellH = int(height) * s;
    for (int g = 0; g < glyphCount; g++) {
        const int x0 = 1 + (g % sheetColumns) * (cellW + 1),
                  y0 = 1 + (g / sheetColumns) * (cellH + 1);
        for (int r = 0; r < height; r++) {
            uint8_t row = 0;
            for (int c = 0; c < glyphWidth; c++)
                if (pic.at(x0 + c * s + s / 2, y0 + r * s + s / 2) < inkBelow)
                    row |= uint8_t(0x80 >> c);
            font.glyphs[std::size_t(g) * std::size_t(height) + std::size_t(r)] = row;
        }
    }
    return true;
}
