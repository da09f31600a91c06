#include "formats/png_sheet.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>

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
    const std::size_t rowBytes = font.rowBytes();
    for (int r = 0; r < font.height; r++) {
        const uint8_t* row =
            font.glyphs.data() + glyph * font.glyphBytes() + std::size_t(r) * rowBytes;
        for (int c = 0; c < font.width; c++) {
            const uint8_t v = row[c / 8] & (0x80 >> (c % 8)) ? ink : paper;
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

// The text chunk that names a sheet's cell, when it is not 8 wide.
constexpr char cellKeyword[] = "Glyph cell";
const uint8_t text[4] = {'t', 'E', 'X', 't'};

void putBigEndian32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// The PNG with a chunk naming the cell put right after its header.
Bytes withCellChunk(const Bytes& png, int width, int height) {
    std::string body(reinterpret_cast<const char*>(text), 4);
    body.append(cellKeyword, sizeof cellKeyword); // with its zero
    body += std::to_string(width) + "x" + std::to_string(height);
    const auto* bodyBytes = reinterpret_cast<const uint8_t*>(body.data());
    const std::size_t afterHeader = sizeof pngSignature + chunkFrame + 13;
    Bytes out;
    out.reserve(png.size() + body.size() + 8);
    out.assign(png.begin(), png.begin() + long(afterHeader));
    putBigEndian32(out, uint32_t(body.size() - 4));
    out.insert(out.end(), bodyBytes, bodyBytes + body.size());
    putBigEndian32(out, uint32_t(crc32(0, bodyBytes, uInt(body.size()))));
    out.insert(out.end(), png.begin() + long(afterHeader), png.end());
    return out;
}

// The cell a sheet's text chunk names; false when it names none. The chunks have been checked
// to lie within the file.
bool cellOfChunk(const uint8_t* data, std::size_t size, long& width, long& height) {
    for (std::size_t at = sizeof pngSignature; at + chunkFrame <= size;) {
        const std::size_t length = bigEndian32(data + at);
        if (isChunk(data + at, iend) || isChunk(data + at, idat)) break;
        const std::string_view body(reinterpret_cast<const char*>(data + at + chunkHead), length);
        if (isChunk(data + at, text) && body.size() > sizeof cellKeyword &&
            body.compare(0, sizeof cellKeyword,
                         std::string_view(cellKeyword, sizeof cellKeyword)) == 0) {
            // Two numbers of up to three digits, "x" between them.
            const std::string_view value = body.substr(sizeof cellKeyword);
            const std::size_t x = value.find('x');
            const auto number = [](std::string_view digits, long& n) {
                n = 0;
                for (char c : digits)
                    if (c < '0' || c > '9')
                        return false;
                    else
                        n = n * 10 + (c - '0');
                return !digits.empty() && digits.size() <= 3;
            };
            // Given back only whole: a bad one names no cell.
            long w = 0, h = 0;
            if (x == std::string_view::npos || !number(value.substr(0, x), w) ||
                !number(value.substr(x + 1), h))
                return false;
            width = w;
            height = h;
            return true;
        }
        at += length + chunkFrame;
    }
    return false;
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
    const long long cellW = font.width * scale, cellH = font.height * scale;
    const long long w = sheetColumns * (cellW + 1) + 1, h = sheetColumns * (cellH + 1) + 1;
    if (w * h > maxPicturePixels) return {};
    Picture pic;
    pic.width = int(w);
    pic.height = int(h);
    pic.gray.assign(std::size_t(pic.width) * std::size_t(pic.height), grid);
    for (std::size_t g = 0; g < std::size_t(glyphCount) && g < font.numGlyphs(); g++)
        drawGlyph(pic, font, g, 1 + int(g % sheetColumns) * int(cellW + 1),
                  1 + int(g / sheetColumns) * int(cellH + 1), scale);
    const Bytes png = encode(pic);
    return font.width == glyphWidth || png.empty() ? png
                                                   : withCellChunk(png, font.width, font.height);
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

long long lineWidth(const BitmapFont& font, std::size_t characters, int scale) {
    return static_cast<long long>(characters) * font.width * scale;
}
long long lineHeight(const BitmapFont& font, int scale) {
    return static_cast<long long>(font.height) * scale;
}

Bytes writePngLine(const BitmapFont& font, const Bytes& text, int scale) {
    if (lineWidth(font, text.size(), scale) * lineHeight(font, scale) > maxPicturePixels) return {};
    Picture pic;
    pic.width = int(lineWidth(font, text.size(), scale));
    pic.height = int(lineHeight(font, scale));
    pic.gray.assign(std::size_t(pic.width) * std::size_t(pic.height), paper);
    for (std::size_t k = 0; k < text.size(); k++)
        drawGlyph(pic, font, text[k], int(k) * font.width * scale, 0, scale);
    return encode(pic);
}

bool readPngSheet(const Bytes& data, BitmapFont& font, FontError& error, Cells cells) {
    return readPngSheet(data.data(), data.size(), font, error, cells);
}

bool readPngSheet(const uint8_t* data, std::size_t size, BitmapFont& font, FontError& error,
                  Cells cells) {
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
    // The cell its chunk names, else 8 wide and as high as the picture makes it.
    long width = glyphWidth, named = 0;
    const bool chunk = cellOfChunk(data, size, width, named);
    if (chunk && (width < 1 || width > mostWidth || named < 1 || named > mostRows)) {
        png_image_free(&image);
        error = {"text chunk", "bad glyph cell",
                 std::to_string(width) + " x " + std::to_string(named) + ", not 1 to 32 each"};
        return false;
    }
    if (chunk && width != glyphWidth && cells != Cells::any) {
        png_image_free(&image);
        error = {"text chunk", "width " + std::to_string(width), "not 8"};
        return false;
    }
    const long scale =
        (w - 1) / sheetColumns >= width + 1 ? ((w - 1) / sheetColumns - 1) / width : 0;
    long height = 0;
    bool sized = scale >= 1 && scale <= maxScale && w == sheetColumns * (width * scale + 1) + 1;
    if (sized) {
        const long cellH = (h - 1) / sheetColumns - 1;
        const auto takes = [&](long rows) {
            return cells == Cells::any ? rows >= 1 && rows <= mostRows : usableHeight(rows);
        };
        sized = (h - 1) % sheetColumns == 0 && cellH % scale == 0 && takes(cellH / scale) &&
                (!chunk || cellH / scale == named);
        height = sized ? cellH / scale : 0;
    }
    if (!sized) {
        png_image_free(&image);
        error = {"size", "not a glyph sheet",
                 std::to_string(w) + " x " + std::to_string(h) + " pixels are no 16 x 16 glyphs " +
                     (chunk ? "of " + std::to_string(width) + " x " + std::to_string(named)
                            : std::string(cells == Cells::any ? "8 wide" : "of 8 x 8, 14 or 16")) +
                     " with their grid"};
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
    font.width = int(width);
    font.glyphs.assign(std::size_t(glyphCount) * font.glyphBytes(), 0);
    const int s = int(scale), cellW = int(width) * s, cellH = int(height) * s;
    for (int g = 0; g < glyphCount; g++) {
        const int x0 = 1 + (g % sheetColumns) * (cellW + 1),
                  y0 = 1 + (g / sheetColumns) * (cellH + 1);
        for (int r = 0; r < height; r++) {
            uint8_t* row = font.glyphs.data() + std::size_t(g) * font.glyphBytes() +
                           std::size_t(r) * font.rowBytes();
            for (int c = 0; c < width; c++)
                if (pic.at(x0 + c * s + s / 2, y0 + r * s + s / 2) < inkBelow)
                    row[c / 8] |= uint8_t(0x80 >> (c % 8));
        }
    }
    return true;
}
