#include "formats/font_file.h"

#include "formats/code_page_font.h"
#include "formats/console_font.h"
#include "formats/drfont.h"
#include "formats/font_kinds.h"
#include "formats/held_fonts.h"
#include "formats/raw_font.h"
#include "formats/yaff.h"
#include "model/alloc.h"
#include "model/font_format.h"
#include "model/fontset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>

namespace {

// The bytes and where the reading stands, as a file stream would have it: a read takes what
// there is before the end and moves on by that much, a seek may go beyond the end.
struct Load {
    std::span<const uint8_t> bytes;
    FontSet set{}; // what is built of them
    std::size_t pos = 0;
    std::size_t furthest = 0; // the end of the furthest record read
    long missing = 0;
    bool ntLayout = false; // CPEH offsets count from each CPEH
};

// The id as the message shows it: bytes outside the printable range as \xNN, so that a file
// never sends a terminal its own control sequences and a zero byte does not cut the message.
std::string printableId(const char* id) {
    std::string text;
    for (int i = 0; i < 7; i++) {
        const unsigned char c = static_cast<unsigned char>(id[i]);
        if (c >= 0x20 && c < 0x7F) {
            text += char(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", unsigned(c));
            text += escape;
        }
    }
    return text;
}

FontFileRead done(const Load& load, Result result = {}) {
    return {std::move(result), load.missing};
}

// The text is already formatted: it may quote records that this releases. Within a code page
// only the refusal goes back; the read's result is made once, where the code pages are read.
Result dropped(Load& load, Result text, FreeStage stage, int cp = 0, int slot = 0) {
    freeFontSet(load.set, stage, int16_t(cp), int16_t(slot));
    return text;
}

FontFileRead refuse(Load& load, Result text, FreeStage stage, int cp = 0, int slot = 0) {
    return done(load, dropped(load, std::move(text), stage, cp, slot));
}

// A short file leaves the rest of the block as fontAlloc filled it: zero.
void readBlock(Load& load, void* block, std::size_t size) {
    const std::size_t left = load.pos < load.bytes.size() ? load.bytes.size() - load.pos : 0;
    const std::size_t got = std::min(size, left);
    if (got > 0) std::memcpy(block, load.bytes.data() + load.pos, got);
    load.pos += got;
    load.furthest = std::max(load.furthest, load.pos);
    load.missing += static_cast<long>(size - got);
}

void seekTo(Load& load, uint32_t offset) { load.pos = offset; }

// Zero when every font of code page i was read; the refusal otherwise.
Result readFonts(Load& load, int i) {
    CPEH* e = load.set.cpeh[i];
    for (int j = 0; j < load.set.cpih[i]->numFonts; j++) {
        SFH* f = static_cast<SFH*>(fontAlloc(sizeof(SFH)));
        if (!f) {
            Result text = refusal(116, "Not enough memory for SFH[%d][%d]\n", i, j);
            return j == 0 ? dropped(load, text, freeCpInfo, i)
                          : dropped(load, text, freeBitmap, i, j - 1);
        }
        load.set.sfh[i][j] = f;
        readBlock(load, f, sizeof(SFH));

        uint16_t* flag = heightFlag(load.set, i, f->height);
        if (flag) {
            if (*flag)
                return dropped(load,
                               refusal(113, "Height %u already in cp%03u (%u;%u)\n",
                                       unsigned(f->height), unsigned(e->codepage), unsigned(i),
                                       unsigned(j)),
                               freeFontHeader, i, j);
            *flag = 1;
        } else {
            return dropped(load,
                           refusal(110, "Wrong height (%u) in SFH[%u][%u]\n", unsigned(f->height),
                                   unsigned(i), unsigned(j)),
                           freeFontHeader, i, j);
        }
        if (f->width != glyphWidth)
            return dropped(load,
                           refusal(111, "Wrong width (%u) in SFH[%u][%u]\n", unsigned(f->width),
                                   unsigned(i), unsigned(j)),
                           freeBitmap, i, j);
        if (f->numChars != glyphCount)
            return dropped(load,
                           refusal(112, "Wrong no.of chars(%u)in SFH[%u][%u]\n",
                                   unsigned(f->numChars), unsigned(i), unsigned(j)),
                           freeBitmap, i, j);

        const std::size_t size = 256u * f->height;
        uint8_t* bitmap = static_cast<uint8_t*>(fontAlloc(size));
        if (!bitmap)
            return dropped(
                load,
                refusal(116, "Not enough memory for SFB%u[%d] (%d)\n", unsigned(f->height), i, j),
                freeBitmap, i, j);
        *bitmapSlot(load.set, i, f->height) = bitmap;
        readBlock(load, bitmap, size);
    }
    return {};
}

Result readCodepage(Load& load, int i) {
    if (i > 0) seekTo(load, load.set.cpeh[i - 1]->nextCpehOffset);
    CPEH* e = static_cast<CPEH*>(fontAlloc(sizeof(CPEH)));
    if (!e) return dropped(load, refusal(116, "Not enough memory for CPEH[%d]\n", i), freeEntry, i);
    load.set.cpeh[i] = e;
    const std::size_t start = load.pos;
    readBlock(load, e, sizeof(CPEH));
    if (load.ntLayout) {
        e->nextCpehOffset += uint32_t(start);
        e->cpihOffset += uint32_t(start);
    }
    if (e->cpehSize != sizeof(CPEH))
        return dropped(
            load, refusal(106, "Wrong CPEH[%u] size (0x%x)\n", unsigned(i), unsigned(e->cpehSize)),
            freeEntry, i);
    if (e->deviceType != screenDevice)
        return dropped(load,
                       refusal(107, "Wrong device type(%u) in CPEH[%u]\n", unsigned(e->deviceType),
                               unsigned(i)),
                       freeEntry, i);
    for (int k = 0; k < i; k++) {
        if (load.set.cpeh[k]->codepage == e->codepage)
            return dropped(load,
                           refusal(114, "cp%03u (%u) already in CPEH[%u]\n", unsigned(e->codepage),
                                   unsigned(i), unsigned(k)),
                           freeEntry, i);
    }

    seekTo(load, e->cpihOffset);
    CPIH* info = static_cast<CPIH*>(fontAlloc(sizeof(CPIH)));
    if (!info)
        return dropped(load, refusal(116, "Not enough memory for CPIH[%d]\n", i), freeEntry, i);
    load.set.cpih[i] = info;
    readBlock(load, info, sizeof(CPIH));
    if (info->version != cpihVersion)
        return dropped(
            load,
            refusal(108, "Wrong version of CPIH[%u] (%u)\n", unsigned(i), unsigned(info->version)),
            freeCpInfo, i);
    if (info->numFonts > maxFonts)
        return dropped(load,
                       refusal(109, "Too many fonts in CPIH[%u] (%u)\n", unsigned(i),
                               unsigned(info->numFonts)),
                       freeCpInfo, i);
    if (info->numFonts == 0)
        return dropped(load, refusal(115, "No fonts in CPIH[%u])\n", unsigned(i)), freeCpInfo, i);
    return readFonts(load, i);
}

Result unusable(const std::string& why) { return {118, "Unusable font, " + why + "\n"}; }

// A Linux console or X11 font (PSF, BDF, either gzip-compressed) becomes a font set of one code
// page with its one height, or of its pages as itself. Nothing when the bytes are of neither kind.
std::optional<FontFileRead> readLinuxFont(Load& load, LinuxFonts how) {
    const auto* first = reinterpret_cast<const uint8_t*>(load.set.ffh);
    const FontKind kind = fontKindOf(Bytes(first, first + sizeof(FFH)));
    if (kind != FontKind::psf && kind != FontKind::bdf && kind != FontKind::gzip) return {};
    if (load.bytes.size() > maxFontBytes) return refuse(load, largerThanAnyFont(), freeHeader);
    try {
        ConsoleFont read;
        FontError error;
        const ReadOutcome outcome = readConsoleFont(load.bytes, read, error);
        if (outcome == ReadOutcome::unknownKind) return {};
        if (outcome == ReadOutcome::refused) return refuse(load, unusable(error.what), freeHeader);
        freeFontSet(load.set, freeHeader, 0, 0);
        // No bytes missing: a short header read says nothing about this kind.
        const FontKind readAs = read.kind == ConsoleKind::bdf ? FontKind::bdf : FontKind::psf;
        if (how == LinuxFonts::asPages) {
            FontFileRead pages{buildConsolePages(read, load.set)};
            pages.kind = readAs;
            if (pages.result.code == 0) pages.consoleFont = std::move(read);
            return pages;
        }
        const uint16_t codepage = read.codePage;
        int missing = 0;
        FontFileRead placed{buildCodePages(
            {{codepage, {placeOnCodePage(read.font, codepage, missing)}}}, load.set)};
        placed.kind = readAs;
        return placed;
    } catch (const std::bad_alloc&) {
        // Such a font is held whole while it is read: a large one can find no room.
        const Result noRoom{116, "Not enough memory for the font\n"};
        if (load.set.fih) return refuse(load, noRoom, freeEverything);
        if (load.set.ffh) return refuse(load, noRoom, freeHeader);
        return done(load, noRoom);
    }
}

// A DR-DOS code-page file or a raw font becomes the font set of what it holds, fonts of heights
// a FONT file has no place for left out and named in `leftOut`. Nothing when the bytes are of
// neither kind.
std::optional<FontFileRead> readDosFont(Load& load) {
    const ByteView bytes = load.bytes;
    std::vector<CodePageFonts> pages;
    FontError error;
    const FontKind kind = isDrfont(bytes) ? FontKind::drfont : FontKind::rawFont;
    if (isDrfont(bytes)) {
        if (!readDrfont(bytes, pages, error)) return refuse(load, unusable(error.what), freeHeader);
    } else if (isRawFont(bytes)) {
        BitmapFont font;
        if (!readRawFont(bytes, font, error)) return refuse(load, unusable(error.what), freeHeader);
        pages.push_back({unnamedCodePage, {std::move(font)}});
    } else {
        return {};
    }
    std::map<int, int> leftOut; // fonts by height
    std::vector<CodePageFonts> kept;
    for (CodePageFonts& page : pages) {
        CodePageFonts usable{page.codepage, {}};
        for (BitmapFont& font : page.fonts) {
            if (usableHeight(font.height))
                usable.fonts.push_back(std::move(font));
            else
                leftOut[font.height]++;
        }
        if (!usable.fonts.empty()) kept.push_back(std::move(usable));
    }
    if (kept.empty()) return refuse(load, unusable("no font of 8, 14 or 16 rows"), freeHeader);
    if (kept.size() > std::size_t(maxCodepages))
        return refuse(load, refusal(105, "Too many codepages (%u)\n", unsigned(kept.size())),
                      freeHeader);
    freeFontSet(load.set, freeHeader, 0, 0);
    FontFileRead read{buildCodePages(kept, load.set)};
    read.kind = kind;
    if (read.result.code == 0)
        for (const auto& [height, count] : leftOut)
            read.leftOut.push_back(std::to_string(count) +
                                   (count == 1 ? " font of " : " fonts of ") +
                                   std::to_string(height) + " rows");
    return read;
}

// A yaff file becomes the font set of its fonts, what it holds beyond them named in `leftOut`.
// Nothing when the bytes are not yaff.
std::optional<FontFileRead> readYaffFile(Load& load) {
    if (!isYaff(load.bytes)) return {};
    if (load.bytes.size() > maxFontBytes) return refuse(load, largerThanAnyFont(), freeHeader);
    try {
        YaffRead read;
        FontError error;
        std::vector<CodePageFonts> pages;
        std::vector<std::string> leftOut;
        if (!readYaff(load.bytes, read, error) || !yaffCodePages(read, 0, pages, leftOut, error))
            return refuse(load, unusable(error.what), freeHeader);
        freeFontSet(load.set, freeHeader, 0, 0);
        FontFileRead built{buildCodePages(pages, load.set)};
        built.kind = FontKind::yaff;
        if (built.result.code == 0) {
            built.leftOut = std::move(read.leftOut);
            built.leftOut.insert(built.leftOut.end(), leftOut.begin(), leftOut.end());
        }
        return built;
    } catch (const std::bad_alloc&) {
        return refuse(load, {116, "Not enough memory for the font\n"}, freeHeader);
    }
}

// Where the bytes come from: a file as it was named, or the converter's output of a compressed
// one, which must be a plain font file.
enum class Source { named, converted };

// A compressed file is not read beyond its header, and nothing of it is held.
FontFileRead readInto(Load& load, Source source, LinuxFonts how, bool& compressed) {
    FFH* h = static_cast<FFH*>(fontAlloc(sizeof(FFH)));
    if (!h) return done(load, {116, "Not enough memory for FFH\n"});
    load.set.ffh = h;
    readBlock(load, h, sizeof(FFH));

    if (source == Source::converted) {
        // The converter's output must be plain; it is never converted again.
        if (h->id0 != fontId0)
            return refuse(load, refusal(101, "Unsupported format, id0=0x%02x\n", unsigned(h->id0)),
                          freeHeader);
    } else if (h->id0 == compressedId0 && uint8_t(h->id[0]) == compressedId1) {
        freeFontSet(load.set, freeHeader, 0, 0);
        compressed = true;
        return done(load);
    } else if (h->id0 != fontId0) {
        if (std::optional<FontFileRead> font = readLinuxFont(load, how)) return std::move(*font);
        if (std::optional<FontFileRead> font = readYaffFile(load)) return std::move(*font);
        if (std::optional<FontFileRead> font = readDosFont(load)) return std::move(*font);
        return refuse(load, refusal(101, "Unsupported format, id0=0x%02x\n", unsigned(h->id0)),
                      freeHeader);
    }

    // The seven characters of id and the first reserved byte, compared together.
    const bool plain = std::memcmp(h->id, fontId, sizeof h->id) == 0 && h->reserved[0] == 0;
    load.ntLayout =
        !plain && std::memcmp(h->id, fontIdNt, sizeof h->id) == 0 && h->reserved[0] == 0;
    if (load.ntLayout) std::memcpy(h->id, fontId, sizeof h->id);
    if (!plain && !load.ntLayout) {
        if (std::optional<FontFileRead> font = readDosFont(load)) return std::move(*font);
        return refuse(load, {102, "Unsupported format, id=\"" + printableId(h->id) + "\"\n"},
                      freeHeader);
    }
    if (h->pnum != pointerCount)
        return refuse(load, refusal(103, "Wrong no. of pointers (%u)\n", unsigned(h->pnum)),
                      freeHeader);
    if (h->ptyp != pointerType)
        return refuse(load, refusal(104, "Wrong pointer type, (%u)\n", unsigned(h->ptyp)),
                      freeHeader);

    FIH* fih = static_cast<FIH*>(fontAlloc(sizeof(FIH)));
    if (!fih) return refuse(load, {116, "Not enough memory for FIH\n"}, freeHeader);
    load.set.fih = fih;
    seekTo(load, h->fihOffset);
    readBlock(load, fih, sizeof(FIH));
    if (fih->numCodepages > maxCodepages)
        return refuse(load, refusal(105, "Too many codepages (%u)\n", unsigned(fih->numCodepages)),
                      freeInfo);
    if (fih->numCodepages == 0) return refuse(load, {117, "No codepages\n"}, freeInfo);
    // The first CPEH lies where the FIH ended, not behind any offset.
    for (int i = 0; i < fih->numCodepages; i++) {
        if (Result refused = readCodepage(load, i); refused.code)
            return done(load, std::move(refused));
    }
    // What follows the furthest record is the file's own; a file cut off has nothing there.
    FontFileRead read = done(load);
    if (load.missing == 0) {
        read.ending.after.assign(load.bytes.begin() + long(load.furthest), load.bytes.end());
        const uint32_t lastNext = load.set.cpeh[fih->numCodepages - 1]->nextCpehOffset;
        read.ending.lastEntryPointsOn = lastNext != 0 && lastNext == load.furthest;
    }
    layoutOffsets(load.set);
    read.kind = FontKind::fontFile;
    return read;
}

// The set read goes with the result; a refusal left nothing of it.
FontFileRead readBytes(std::span<const uint8_t> bytes, Source source, LinuxFonts how,
                       bool& compressed) {
    Load load{bytes};
    FontFileRead read = readInto(load, source, how, compressed);
    read.set = OwnedFontSet(load.set);
    return read;
}

// How far before the end of a compact file's data the last code page's entry begins.
std::size_t lastEntryBack(const FontSet& s) {
    const int last = s.fih->numCodepages - 1;
    std::size_t back = sizeof(CPEH) + sizeof(CPIH);
    for (int j = 0; j < s.cpih[last]->numFonts; j++)
        back += sizeof(SFH) + 256u * s.sfh[last][j]->height;
    return back;
}

// The file as it is built: the records go where their offsets say.
struct Image {
    Bytes bytes;
    std::size_t pos = 0;
};

void put(Image& f, const void* data, std::size_t size) {
    if (f.bytes.size() < f.pos + size) f.bytes.resize(f.pos + size);
    std::memcpy(f.bytes.data() + f.pos, data, size);
    f.pos += size;
}

// The held offsets describe the compact layout, so every seek lands within what is written; one
// beyond it would mean a broken font set, and no file is made of that.
bool seekTo(Image& f, uint32_t offset) {
    if (offset > f.bytes.size()) return false;
    f.pos = offset;
    return true;
}

bool buildFile(Image& f, const FontSet& s, const FileEnding& ending) {
    put(f, s.ffh, sizeof(FFH));
    if (!seekTo(f, s.ffh->fihOffset)) return false;
    put(f, s.fih, sizeof(FIH));
    for (int i = 0; i < s.fih->numCodepages; i++) {
        if (i > 0 && !seekTo(f, s.cpeh[i - 1]->nextCpehOffset)) return false;
        put(f, s.cpeh[i], sizeof(CPEH));
        if (!seekTo(f, s.cpeh[i]->cpihOffset)) return false;
        put(f, s.cpih[i], sizeof(CPIH));
        for (int j = 0; j < s.cpih[i]->numFonts; j++) {
            const SFH* font = s.sfh[i][j];
            const uint8_t* bitmap = bitmapOf(s, i, font->height);
            if (!bitmap) return false;
            put(f, font, sizeof(SFH));
            put(f, bitmap, 256u * font->height);
        }
    }
    if (ending.lastEntryPointsOn) {
        // The last entry's offset of a next one: the end of the data, where the ending starts.
        const std::size_t at = f.bytes.size() - lastEntryBack(s);
        const uint32_t end = uint32_t(f.bytes.size());
        std::memcpy(f.bytes.data() + at + offsetof(CPEH, nextCpehOffset), &end, sizeof end);
    }
    f.pos = f.bytes.size();
    if (!ending.after.empty()) put(f, ending.after.data(), ending.after.size());
    return true;
}

} // namespace

Result largerThanAnyFont() {
    return unusable("larger than " + std::to_string(maxFontBytes >> 20) + " MiB");
}

FontFileRead readFontFileBytes(std::span<const uint8_t> bytes, const UnpackCompressed& unpack,
                               LinuxFonts how) {
    bool compressed = false;
    FontFileRead read = readBytes(bytes, Source::named, how, compressed);
    if (!compressed) return read;
    Bytes plain;
    if (!unpack(plain)) return {{101, "Unsupported format, id0=0x81\n"}, read.missingBytes};
    FontFileRead unpacked = readBytes(plain, Source::converted, how, compressed);
    unpacked.kind = FontKind::compressedFontFile;
    return unpacked;
}

Bytes fontFileBytes(const FontSet& set, Trailer trailer) {
    FileEnding ending;
    if (trailer == Trailer::with)
        ending.after.assign(fileTrailer, fileTrailer + sizeof fileTrailer - 1);
    return fontFileBytes(set, ending);
}

Bytes fontFileBytes(const FontSet& set, const FileEnding& ending) {
    Image file;
    if (!set.fih || !buildFile(file, set, ending)) return {};
    return std::move(file.bytes);
}
