#include "formats/psf.h"

#include "formats/codepage_map.h"
#include "formats/little_endian.h"

#include <algorithm>

#include <string_view>

namespace {

constexpr uint8_t psf1Magic[2] = {0x36, 0x04};
// The mode bits of version 1 (those of the kernel's and kbd's headers): a table is there when
// either of the last two is set, and a writer sets the second for a table of single characters.
constexpr uint8_t psf1Has512 = 0x01;
constexpr uint8_t psf1HasTable = 0x02;
constexpr uint8_t psf1HasSequences = 0x04;
constexpr uint8_t psf1KnownModes = psf1Has512 | psf1HasTable | psf1HasSequences;
constexpr std::size_t psf1HeaderSize = 4;
constexpr uint16_t psf1Separator = 0xFFFF;
constexpr uint16_t psf1SequenceStart = 0xFFFE;

constexpr uint8_t psf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t psf2HasTable = 0x01;
constexpr std::size_t psf2HeaderSize = 32;
constexpr uint8_t psf2Separator = 0xFF;
constexpr uint8_t psf2SequenceStart = 0xFE;

std::string at(std::size_t offset) { return "byte " + std::to_string(offset); }

bool fail(FontError& error, std::size_t offset, std::string what, std::string detail = {}) {
    error = {at(offset), std::move(what), std::move(detail)};
    return false;
}

bool checkShape(FontError& error, long height, long width, std::size_t heightAt,
                std::size_t widthAt, Cells cells) {
    if (cells == Cells::any) {
        if (width < 1 || width > mostWidth)
            return fail(error, widthAt, "width " + std::to_string(width), "not 1 to 32");
        if (height < 1 || height > mostRows)
            return fail(error, heightAt, "height " + std::to_string(height), "not 1 to 32");
        return true;
    }
    if (cells == Cells::fittable) {
        if (width < fitLeastWidth || width > glyphWidth)
            return fail(error, widthAt, "width " + std::to_string(width), "not 5 to 8");
        if (height < fitLeastRows || height > fitMostRows)
            return fail(error, heightAt, "height " + std::to_string(height), "not 1 to 32");
        return true;
    }
    if (width != glyphWidth) return fail(error, widthAt, "width " + std::to_string(width), "not 8");
    if (!usableHeight(height))
        return fail(error, heightAt, "height " + std::to_string(height), "not 8, 14 or 16");
    return true;
}

// The bits right of a glyph's last pixel are padding, whatever the file holds there.
void clearPadding(BitmapFont& font, long width) {
    const std::size_t rowBytes = std::size_t(width + 7) / 8;
    const uint8_t kept = uint8_t(0xFF << ((8 - width % 8) % 8));
    for (std::size_t at = rowBytes - 1; at < font.glyphs.size(); at += rowBytes)
        font.glyphs[at] &= kept;
}

// The glyph bitmaps: `count` glyphs of `size` bytes from `start`.
bool takeGlyphs(ByteView data, std::size_t start, uint64_t count, uint64_t size, BitmapFont& font,
                FontError& error) {
    const uint64_t end = start + count * size;
    if (end > data.size())
        return fail(error, data.size(), "cut off in the glyphs",
                    std::to_string(count) + " glyphs of " + std::to_string(size) +
                        " bytes end at byte " + std::to_string(end));
    font.glyphs.assign(data.begin() + long(start), data.begin() + long(end));
    return true;
}

bool readTable1(ByteView data, std::size_t pos, BitmapFont& font, FontError& error,
                std::size_t& sequences) {
    const std::size_t count = font.numGlyphs();
    font.codes = GlyphCodes::unicode;
    font.code.assign(count, {});
    for (std::size_t g = 0; g < count; g++) {
        bool sequence = false;
        for (;;) {
            if (pos + 2 > data.size())
                return fail(error, pos, "cut off in its table", "at glyph " + std::to_string(g));
            const uint16_t u = uint16_t(get16(data, pos));
            pos += 2;
            if (u == psf1Separator) break;
            if (u == psf1SequenceStart) {
                sequence = true;
                sequences++;
            } else if (!sequence)
                font.code[g].push_back(u);
        }
    }
    return true;
}

bool readTable2(ByteView data, std::size_t pos, BitmapFont& font, FontError& error,
                std::size_t& sequences) {
    const std::size_t count = font.numGlyphs();
    font.codes = GlyphCodes::unicode;
    font.code.assign(count, {});
    for (std::size_t g = 0; g < count; g++) {
        const std::size_t start = pos;
        while (pos < data.size() && data[pos] != psf2Separator)
            pos++;
        if (pos == data.size())
            return fail(error, start, "cut off in its table", "at glyph " + std::to_string(g));
        // Single characters first; a sequence starts at the first 0xFE.
        std::size_t single = start;
        while (single < pos && data[single] != psf2SequenceStart)
            single++;
        sequences += std::size_t(
            std::count(data.begin() + long(single), data.begin() + long(pos), psf2SequenceStart));
        std::u32string chars;
        const std::string_view text(reinterpret_cast<const char*>(data.data() + start),
                                    single - start);
        if (!decodeUtf8(text, chars))
            return fail(error, start, "bad UTF-8 in its table", "at glyph " + std::to_string(g));
        font.code[g].assign(chars.begin(), chars.end());
        pos++;
    }
    return true;
}

bool readPsf1(ByteView data, BitmapFont& font, FontError& error, Cells cells, PsfLayout& layout) {
    if (data.size() < psf1HeaderSize) return fail(error, data.size(), "cut off in the header");
    const uint8_t mode = data[2];
    if (mode & ~psf1KnownModes) return fail(error, 2, "unknown mode " + std::to_string(mode));
    if (!checkShape(error, data[3], glyphWidth, 3, 3, cells)) return false;
    font.height = data[3];
    const uint64_t count = mode & psf1Has512 ? 512 : 256;
    if (!takeGlyphs(data, psf1HeaderSize, count, uint64_t(font.height), font, error)) return false;
    layout = {1, psf1HeaderSize, 0};
    if (mode & (psf1HasTable | psf1HasSequences))
        return readTable1(data, psf1HeaderSize + font.glyphs.size(), font, error, layout.sequences);
    return true;
}

bool readPsf2(ByteView data, BitmapFont& font, FontError& error, Cells cells, PsfLayout& layout) {
    if (data.size() < psf2HeaderSize) return fail(error, data.size(), "cut off in the header");
    const uint32_t version = get32(data, 4), headerSize = get32(data, 8), flags = get32(data, 12),
                   count = get32(data, 16), charSize = get32(data, 20), height = get32(data, 24),
                   width = get32(data, 28);
    if (version != 0) return fail(error, 4, "version " + std::to_string(version), "not 0");
    if (headerSize < psf2HeaderSize || headerSize > data.size())
        return fail(error, 8, "header size " + std::to_string(headerSize));
    if (!checkShape(error, long(height), long(width), 24, 28, cells)) return false;
    if (count == 0) return fail(error, 16, "no glyphs");
    // Taken as it is, a glyph has whole bytes of each row; fitted, its one byte.
    const uint32_t rowBytes = cells == Cells::any ? (width + 7) / 8 : 1;
    if (charSize != height * rowBytes)
        return fail(error, 20, "glyph size " + std::to_string(charSize),
                    "a glyph of " + std::to_string(width) + " x " + std::to_string(height) +
                        " takes " + std::to_string(height * rowBytes) + " bytes");
    font.height = int(height);
    if (cells == Cells::any) font.width = int(width);
    if (!takeGlyphs(data, headerSize, count, charSize, font, error)) return false;
    if (width % 8) clearPadding(font, long(width));
    layout = {2, headerSize, 0};
    if (flags & psf2HasTable)
        return readTable2(data, headerSize + font.glyphs.size(), font, error, layout.sequences);
    return true;
}

} // namespace

bool isPsf(ByteView data) {
    return (data.size() >= 2 && data[0] == psf1Magic[0] && data[1] == psf1Magic[1]) ||
           (data.size() >= 4 && data[0] == psf2Magic[0] && data[1] == psf2Magic[1] &&
            data[2] == psf2Magic[2] && data[3] == psf2Magic[3]);
}

bool readPsf(ByteView data, BitmapFont& font, FontError& error, Cells cells, PsfLayout* layout) {
    font = BitmapFont{};
    PsfLayout found;
    bool read;
    if (data.size() >= 2 && data[0] == psf1Magic[0] && data[1] == psf1Magic[1])
        read = readPsf1(data, font, error, cells, found);
    else if (isPsf(data))
        read = readPsf2(data, font, error, cells, found);
    else
        read = fail(error, 0, "not a PSF file");
    if (read && layout) *layout = found;
    return read;
}

Bytes writePsf2(const BitmapFont& font) {
    const bool table = font.codes == GlyphCodes::unicode;
    Bytes out(psf2Magic, psf2Magic + 4);
    put32(out, 0);
    put32(out, psf2HeaderSize);
    put32(out, table ? psf2HasTable : 0);
    put32(out, uint32_t(font.numGlyphs()));
    put32(out, uint32_t(font.glyphBytes()));
    put32(out, uint32_t(font.height));
    put32(out, uint32_t(font.width));
    out.insert(out.end(), font.glyphs.begin(), font.glyphs.end());
    if (table) {
        for (const auto& chars : font.code) {
            const std::string text = encodeUtf8(std::u32string(chars.begin(), chars.end()));
            out.insert(out.end(), text.begin(), text.end());
            out.push_back(psf2Separator);
        }
    }
    return out;
}

Bytes writePsf1(const BitmapFont& font) {
    if (font.width != glyphWidth) return {};
    const bool table = font.codes == GlyphCodes::unicode;
    Bytes out;
    // Room for all of it at once, which also keeps GCC 12 from a false bounds warning.
    out.reserve(psf1HeaderSize + font.glyphs.size() + (table ? 2 * 512 * 4 : 0));
    out.push_back(psf1Magic[0]);
    out.push_back(psf1Magic[1]);
    out.push_back(uint8_t((table ? psf1HasTable : 0) | (font.numGlyphs() > 256 ? psf1Has512 : 0)));
    out.push_back(uint8_t(font.height));
    out.insert(out.end(), font.glyphs.begin(), font.glyphs.end());
    if (table) {
        for (const auto& chars : font.code) {
            for (char32_t c : chars)
                if (c < psf1SequenceStart) put16(out, c);
            put16(out, psf1Separator);
        }
    }
    return out;
}

Bytes psfWithGlyphs(ByteView original, const PsfLayout& layout, const Bytes& glyphs) {
    Bytes out(original.begin(), original.end());
    if (layout.glyphsAt + glyphs.size() > out.size()) return {};
    std::copy(glyphs.begin(), glyphs.end(), out.begin() + long(layout.glyphsAt));
    return out;
}
