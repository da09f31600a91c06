#include "formats/drfont.h"

#include "formats/little_endian.h"
#include "model/font_format.h"
#include "model/fontset.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t drfontId0 = 0x7F;
constexpr char drfontId[] = "DRFONT ";
constexpr uint16_t drfontVersion = 2; // CPIH version; the FONT kind's is 1
// The extended header: a count of heights, a byte per height, an offset of its bitmaps each.
constexpr std::size_t heightsCountAt = sizeof(FFH);
constexpr std::size_t heightsAt = heightsCountAt + 1;
constexpr int mostHeights = 8;             // DR-DOS's own files have 4: 6, 8, 14 and 16 rows
constexpr int mostCodepages = 256;         // far beyond any file, and bounds what is held
constexpr std::size_t indexSize = 2 * 256; // the character index table: a glyph number per byte

bool fail(FontError& error, std::size_t at, std::string what, std::string detail = {}) {
    error = {"byte " + std::to_string(at), std::move(what), std::move(detail)};
    return false;
}

// Whether `size` bytes from `at` lie within the file; `at` may be any 32-bit offset.
bool within(ByteView data, uint64_t at, uint64_t size) { return at + size <= data.size(); }

struct Heights {
    int count = 0;
    int rows[mostHeights] = {};
    uint32_t bitmaps[mostHeights] = {}; // file offset of each height's glyphs
};

bool readHeights(ByteView data, Heights& h, uint32_t& fihOffset, FontError& error) {
    if (!within(data, heightsCountAt, 1)) return fail(error, data.size(), "cut off in the header");
    h.count = data[heightsCountAt];
    if (h.count < 1 || h.count > mostHeights)
        return fail(error, heightsCountAt, std::to_string(h.count) + " font heights",
                    "not 1 to " + std::to_string(mostHeights));
    const std::size_t offsetsAt = heightsAt + std::size_t(h.count);
    const std::size_t end = offsetsAt + 4 * std::size_t(h.count);
    if (!within(data, 0, end)) return fail(error, data.size(), "cut off in the header");
    for (int k = 0; k < h.count; k++) {
        h.rows[k] = data[heightsAt + std::size_t(k)];
        if (h.rows[k] < fitLeastRows || h.rows[k] > fitMostRows)
            return fail(error, heightsAt + std::size_t(k), "height " + std::to_string(h.rows[k]),
                        "not 1 to 32");
        for (int j = 0; j < k; j++)
            if (h.rows[j] == h.rows[k])
                return fail(error, heightsAt + std::size_t(k),
                            "height " + std::to_string(h.rows[k]) + " twice");
        h.bitmaps[k] = get32(data, offsetsAt + 4 * std::size_t(k));
        if (h.bitmaps[k] >= data.size())
            return fail(error, offsetsAt + 4 * std::size_t(k),
                        "glyphs of height " + std::to_string(h.rows[k]) + " at byte " +
                            std::to_string(h.bitmaps[k]),
                        "past the end");
    }
    if (fihOffset < end || !within(data, fihOffset, sizeof(FIH)))
        return fail(error, offsetof(FFH, fihOffset),
                    "font info at byte " + std::to_string(fihOffset),
                    fihOffset < end ? "inside the header" : "past the end");
    return true;
}

// One code page from its entry at `at`.
bool readPage(ByteView data, const Heights& heights, std::size_t at, CodePageFonts& page,
              uint32_t& next, FontError& error) {
    if (!within(data, at, sizeof(CPEH))) return fail(error, at, "cut off in a code page entry");
    CPEH e;
    std::memcpy(&e, data.data() + at, sizeof e);
    if (e.cpehSize != sizeof(CPEH))
        return fail(error, at, "code page entry size " + std::to_string(e.cpehSize), "not 28");
    if (e.deviceType != screenDevice)
        return fail(error, at + offsetof(CPEH, deviceType),
                    "device type " + std::to_string(e.deviceType), "not 1, a screen");
    page.codepage = e.codepage;
    next = e.nextCpehOffset;

    const std::size_t info = e.cpihOffset;
    if (!within(data, e.cpihOffset, sizeof(CPIH)))
        return fail(error, at + offsetof(CPEH, cpihOffset), "cut off in a code page's info",
                    "code page " + std::to_string(e.codepage));
    CPIH c;
    std::memcpy(&c, data.data() + info, sizeof c);
    if (c.version != drfontVersion)
        return fail(error, info, "version " + std::to_string(c.version), "not 2");
    if (c.numFonts < 1 || c.numFonts > heights.count)
        return fail(error, info + offsetof(CPIH, numFonts), std::to_string(c.numFonts) + " fonts",
                    "not 1 to the " + std::to_string(heights.count) + " heights of the file");
    const std::size_t headers = info + sizeof(CPIH);
    const std::size_t table = headers + sizeof(SFH) * c.numFonts;
    if (!within(data, table, indexSize))
        return fail(error, data.size(), "cut off in a code page's fonts",
                    "code page " + std::to_string(e.codepage));

    for (std::size_t j = 0; j < c.numFonts; j++) {
        const std::size_t sfhAt = headers + sizeof(SFH) * j;
        SFH f;
        std::memcpy(&f, data.data() + sfhAt, sizeof f);
        const int* found = std::find(heights.rows, heights.rows + heights.count, int(f.height));
        if (found == heights.rows + heights.count)
            return fail(error, sfhAt, "height " + std::to_string(f.height),
                        "not one of the file's heights");
        for (const BitmapFont& held : page.fonts)
            if (held.height == f.height)
                return fail(error, sfhAt, "height " + std::to_string(f.height) + " twice",
                            "code page " + std::to_string(e.codepage));
        if (f.width != glyphWidth)
            return fail(error, sfhAt + offsetof(SFH, width), "width " + std::to_string(f.width),
                        "not 8");
        if (f.numChars != glyphCount)
            return fail(error, sfhAt + offsetof(SFH, numChars),
                        std::to_string(f.numChars) + " characters", "not 256");

        const std::size_t k = std::size_t(found - heights.rows);
        const std::size_t rows = std::size_t(f.height);
        BitmapFont font;
        font.height = f.height;
        font.glyphs.resize(glyphCount * rows);
        for (std::size_t b = 0; b < glyphCount; b++) {
            const uint64_t glyph = get16(data, table + 2 * b);
            const uint64_t from = heights.bitmaps[k] + glyph * rows;
            if (!within(data, from, rows))
                return fail(error, table + 2 * b,
                            "glyph " + std::to_string(glyph) + " of height " +
                                std::to_string(f.height) + " past the end",
                            "code page " + std::to_string(e.codepage) + ", byte " +
                                std::to_string(b));
            std::memcpy(font.glyphs.data() + b * rows, data.data() + from, rows);
        }
        page.fonts.push_back(std::move(font));
    }
    return true;
}

} // namespace

bool isDrfont(ByteView data) {
    return data.size() >= 8 && data[0] == drfontId0 &&
           std::memcmp(data.data() + 1, drfontId, sizeof drfontId - 1) == 0;
}

bool readDrfont(ByteView data, std::vector<CodePageFonts>& pages, FontError& error) {
    pages.clear();
    if (!isDrfont(data)) return fail(error, 0, "not a DRFONT file");
    if (!within(data, 0, sizeof(FFH))) return fail(error, data.size(), "cut off in the header");
    FFH h;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.pnum != pointerCount)
        return fail(error, offsetof(FFH, pnum), std::to_string(h.pnum) + " pointers", "not 1");
    if (h.ptyp != pointerType)
        return fail(error, offsetof(FFH, ptyp), "pointer type " + std::to_string(h.ptyp), "not 1");
    Heights heights;
    uint32_t fih = h.fihOffset;
    if (!readHeights(data, heights, fih, error)) return false;
    const uint32_t count = get16(data, fih);
    if (count < 1 || count > mostCodepages)
        return fail(error, fih, std::to_string(count) + " code pages",
                    "not 1 to " + std::to_string(mostCodepages));

    // The first entry follows the font info; each names the next.
    std::size_t at = fih + sizeof(FIH);
    for (uint32_t i = 0; i < count; i++) {
        CodePageFonts page;
        uint32_t next = 0;
        if (!readPage(data, heights, at, page, next, error)) return false;
        for (const CodePageFonts& seen : pages)
            if (seen.codepage == page.codepage)
                return fail(error, at + offsetof(CPEH, codepage),
                            "code page " + std::to_string(page.codepage) + " twice");
        pages.push_back(std::move(page));
        at = next;
    }
    return true;
}
