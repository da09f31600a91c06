#include "fileio/loader.h"

#include "files/replace.h"
#include "formats/code_page_font.h"
#include "formats/font_kinds.h"
#include "formats/held_fonts.h"
#include "model/alloc.h"
#include "model/font_format.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const convertedMessage = "101:Unsupported format, id0=0x81\n";

struct Load {
    bool ntLayout = false; // CPEH offsets count from each CPEH
};

// The converter's private folder while it exists. A plain buffer and a flag, so that
// removeConverterFolder can run inside a signal handler.
char converterFolder[PATH_MAX];
volatile sig_atomic_t haveConverterFolder = 0;
constexpr int folderDepth = 8;

void format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, messageSize, fmt, args);
    va_end(args);
}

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

void closeFile() {
    if (fontFile) std::fclose(fontFile);
    fontFile = nullptr;
}

// The converter may leave more than its output behind, so everything in the folder goes, by
// calls that are safe in a signal handler; folders in it are emptied too, to a depth no
// converter reaches.
void removeEntries(int dir, int depth) {
    alignas(dirent64) char buf[4096];
    ssize_t n;
    while ((n = getdents64(dir, buf, sizeof buf)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const dirent64* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            if (unlinkat(dir, e->d_name, 0) == 0 || errno != EISDIR || depth == 0) continue;
            const int sub = openat(dir, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) continue;
            removeEntries(sub, depth - 1);
            close(sub);
            unlinkat(dir, e->d_name, AT_REMOVEDIR);
        }
    }
}

// The message is already formatted: it may quote records that this releases.
int16_t refuse(Load&, int16_t code, int16_t stage, int16_t cp = 0, int16_t slot = 0) {
    closeFile();
    removeConverterFolder();
    if (stage >= 0) freeFontSet(stage, cp, slot);
    return code;
}

// A short file leaves the rest of the block as fontAlloc filled it: zero.
void readBlock(void* block, std::size_t size) {
    const std::size_t got = std::fread(block, 1, size, fontFile);
    loadMissingBytes += static_cast<long>(size - got);
}

void seekTo(uint32_t offset) { std::fseek(fontFile, long(offset), SEEK_SET); }

// Only a regular file is read, and opening never waits (a FIFO, a device).
bool openForReading(const char* path) {
    std::string why;
    const int fd = openRegularFile(path, why);
    if (fd < 0) return false;
    fontFile = fdopen(fd, "rb");
    if (!fontFile) close(fd);
    return fontFile != nullptr;
}

// In TMPDIR, or in /tmp where TMPDIR cannot be used.
bool makeConverterFolder() {
    const char* base = std::getenv("TMPDIR");
    for (const char* dir : {base && *base ? base : nullptr, "/tmp"}) {
        if (!dir) continue;
        const int n =
            std::snprintf(converterFolder, sizeof converterFolder, "%s/vorla-XXXXXX", dir);
        if (n < 0 || std::size_t(n) >= sizeof converterFolder) continue;
        if (mkdtemp(converterFolder)) {
            haveConverterFolder = 1;
            return true;
        }
    }
    return false;
}

// Runs the converter on fileName; on success the open file is its output. Otherwise the
// message is set and the result is 101.
int16_t openConverted(Load&) {
    if (!makeConverterFolder()) {
        format("%s", convertedMessage);
        return 101;
    }
    const std::string output = std::string(converterFolder) + "/tempcpi";
    const int status = runProgram({"cpx2cpi", fileName, output, "q"});
    if (status != 0) {
        format("%s", convertedMessage);
        removeConverterFolder();
        return 101;
    }
    if (!openForReading(output.c_str())) {
        format("%s", convertedMessage);
        removeConverterFolder();
        return 101;
    }
    return 0;
}

int16_t readFonts(Load& load, int i) {
    CPEH* e = fontSet.cpeh[i];
    for (int j = 0; j < fontSet.cpih[i]->numFonts; j++) {
        SFH* f = static_cast<SFH*>(fontAlloc(sizeof(SFH)));
        if (!f) {
            format("116:Not enough memory for SFH[%d][%d]\n", i, j);
            return j == 0 ? refuse(load, 116, 3, i) : refuse(load, 116, 5, i, j - 1);
        }
        fontSet.sfh[i][j] = f;
        readBlock(f, sizeof(SFH));

        uint16_t* flag = heightFlag(i, f->height);
        if (flag) {
            if (*flag) {
                format("113:Height %u already in cp%03u (%u;%u)\n", unsigned(f->height),
                       unsigned(e->codepage), unsigned(i), unsigned(j));
                return refuse(load, 113, 4, i, j);
            }
            *flag = 1;
        } else {
            format("110:Wrong height (%u) in SFH[%u][%u]\n", unsigned(f->height), unsigned(i),
                   unsigned(j));
            return refuse(load, 110, 4, i, j);
        }
        if (f->width != glyphWidth) {
            format("111:Wrong width (%u) in SFH[%u][%u]\n", unsigned(f->width), unsigned(i),
                   unsigned(j));
            return refuse(load, 111, 5, i, j);
        }
        if (f->numChars != glyphCount) {
            format("112:Wrong no.of chars(%u)in SFH[%u][%u]\n", unsigned(f->numChars), unsigned(i),
                   unsigned(j));
            return refuse(load, 112, 5, i, j);
        }

        const std::size_t size = 256u * f->height;
        uint8_t* bitmap = static_cast<uint8_t*>(fontAlloc(size));
        if (!bitmap) {
            format("116:Not enough memory for SFB%u[%d] (%d)\n", unsigned(f->height), i, j);
            return refuse(load, 116, 5, i, j);
        }
        *bitmapSlot(i, f->height) = bitmap;
        readBlock(bitmap, size);
    }
    return 0;
}

int16_t readCodepage(Load& load, int i) {
    if (i > 0) seekTo(fontSet.cpeh[i - 1]->nextCpehOffset);
    CPEH* e = static_cast<CPEH*>(fontAlloc(sizeof(CPEH)));
    if (!e) {
        format("116:Not enough memory for CPEH[%d]\n", i);
        return refuse(load, 116, 2, i);
    }
    fontSet.cpeh[i] = e;
    const long start = std::ftell(fontFile);
    readBlock(e, sizeof(CPEH));
    if (load.ntLayout) {
        e->nextCpehOffset += uint32_t(start);
        e->cpihOffset += uint32_t(start);
    }
    if (e->cpehSize != sizeof(CPEH)) {
        format("106:Wrong CPEH[%u] size (0x%x)\n", unsigned(i), unsigned(e->cpehSize));
        return refuse(load, 106, 2, i);
    }
    if (e->deviceType != screenDevice) {
        format("107:Wrong device type(%u) in CPEH[%u]\n", unsigned(e->deviceType), unsigned(i));
        return refuse(load, 107, 2, i);
    }
    for (int k = 0; k < i; k++) {
        if (fontSet.cpeh[k]->codepage == e->codepage) {
            format("114:cp%03u (%u) already in CPEH[%u]\n", unsigned(e->codepage), unsigned(i),
                   unsigned(k));
            return refuse(load, 114, 2, i);
        }
    }

    seekTo(e->cpihOffset);
    CPIH* info = static_cast<CPIH*>(fontAlloc(sizeof(CPIH)));
    if (!info) {
        format("116:Not enough memory for CPIH[%d]\n", i);
        return refuse(load, 116, 2, i);
    }
    fontSet.cpih[i] = info;
    readBlock(info, sizeof(CPIH));
    if (info->version != cpihVersion) {
        format("108:Wrong version of CPIH[%u] (%u)\n", unsigned(i), unsigned(info->version));
        return refuse(load, 108, 3, i);
    }
    if (info->numFonts > maxFonts) {
        format("109:Too many fonts in CPIH[%u] (%u)\n", unsigned(i), unsigned(info->numFonts));
        return refuse(load, 109, 3, i);
    }
    if (info->numFonts == 0) {
        format("115:No fonts in CPIH[%u])\n", unsigned(i));
        return refuse(load, 115, 3, i);
    }
    return readFonts(load, i);
}

// The open file from its start, up to one byte past the bound.
Bytes wholeFile() {
    Bytes data;
    std::fseek(fontFile, 0, SEEK_SET);
    uint8_t buf[65536];
    for (std::size_t n;
         data.size() <= maxFontBytes && (n = std::fread(buf, 1, sizeof buf, fontFile)) > 0;)
        data.insert(data.end(), buf, buf + n);
    return data;
}

// A Linux console or X11 font (PSF, BDF, either gzip-compressed) becomes a font set of one code
// page with its one height. -1 when the file is of neither kind.
int16_t loadLinuxFont(Load& load) {
    const auto* first = reinterpret_cast<const uint8_t*>(fontSet.ffh);
    const FontKind kind = fontKindOf(Bytes(first, first + sizeof(FFH)));
    if (kind != FontKind::psf && kind != FontKind::bdf && kind != FontKind::gzip) return -1;
    const Bytes data = wholeFile();
    BitmapFont font;
    FontError error;
    ReadOutcome outcome = ReadOutcome::refused;
    if (data.size() > maxFontBytes)
        error.what = "larger than " + std::to_string(maxFontBytes >> 20) + " MiB";
    else
        outcome = readLinuxFont(data, false, font, error);
    if (outcome == ReadOutcome::unknownKind) return -1;
    if (outcome == ReadOutcome::refused) {
        format("118:Unusable font, %s\n", error.what.c_str());
        return refuse(load, 118, 0);
    }
    closeFile();
    freeFontSet(0, 0, 0);
    loadMissingBytes = 0; // a short header read said nothing about this kind
    const uint16_t codepage = defaultCodePage(font);
    int missing = 0;
    CodePageFonts page{codepage, {placeOnCodePage(font, codepage, missing)}};
    if (int16_t r = holdCodePages({page})) return r;
    return 0;
}

// Reads the FFH at the start of the open file.
int16_t readHeader(Load& load) {
    FFH* h = static_cast<FFH*>(fontAlloc(sizeof(FFH)));
    if (!h) {
        format("116:Not enough memory for FFH\n");
        return refuse(load, 116, -1);
    }
    fontSet.ffh = h;
    readBlock(h, sizeof(FFH));
    return 0;
}

} // namespace

long loadMissingBytes;

void removeConverterFolder() {
    if (!haveConverterFolder) return;
    const int saved = errno;
    const int dir = open(converterFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
        removeEntries(dir, folderDepth);
        close(dir);
    }
    rmdir(converterFolder);
    haveConverterFolder = 0;
    errno = saved;
}

int16_t loadFontFile() {
    Load load;
    loadMissingBytes = 0;
    if (!openForReading(fileName)) {
        format("100:No valid file at this path\n");
        return 100;
    }
    format("OK");
    if (int16_t r = readHeader(load)) return r;

    FFH* h = fontSet.ffh;
    if (h->id0 == compressedId0 && uint8_t(h->id[0]) == compressedId1) {
        closeFile();
        freeFontSet(0, 0, 0);
        if (int16_t r = openConverted(load)) return r;
        loadMissingBytes = 0; // what counts is the converted file
        if (int16_t r = readHeader(load)) return r;
        h = fontSet.ffh;
        // The converter's output must be plain; it is never converted again.
        if (h->id0 != fontId0) {
            format("101:Unsupported format, id0=0x%02x\n", unsigned(h->id0));
            return refuse(load, 101, 0);
        }
    } else if (h->id0 != fontId0) {
        const int16_t r = loadLinuxFont(load);
        if (r >= 0) return r;
        format("101:Unsupported format, id0=0x%02x\n", unsigned(h->id0));
        return refuse(load, 101, 0);
    }

    // The seven characters of id and the first reserved byte, compared together.
    const bool plain = std::memcmp(h->id, fontId, sizeof h->id) == 0 && h->reserved[0] == 0;
    load.ntLayout =
        !plain && std::memcmp(h->id, fontIdNt, sizeof h->id) == 0 && h->reserved[0] == 0;
    if (load.ntLayout) std::memcpy(h->id, fontId, sizeof h->id);
    if (!plain && !load.ntLayout) {
        format("102:Unsupported format, id=\"%s\"\n", printableId(h->id).c_str());
        return refuse(load, 102, 0);
    }
    if (h->pnum != pointerCount) {
        format("103:Wrong no. of pointers (%u)\n", unsigned(h->pnum));
        return refuse(load, 103, 0);
    }
    if (h->ptyp != pointerType) {
        format("104:Wrong pointer type, (%u)\n", unsigned(h->ptyp));
        return refuse(load, 104, 0);
    }

    FIH* fih = static_cast<FIH*>(fontAlloc(sizeof(FIH)));
    if (!fih) {
        format("116:Not enough memory for FIH\n");
        return refuse(load, 116, 0);
    }
    fontSet.fih = fih;
    seekTo(h->fihOffset);
    readBlock(fih, sizeof(FIH));
    if (fih->numCodepages > maxCodepages) {
        format("105:Too many codepages (%u)\n", unsigned(fih->numCodepages));
        return refuse(load, 105, 1);
    }
    if (fih->numCodepages == 0) {
        format("117:No codepages\n");
        return refuse(load, 117, 1);
    }
    // The first CPEH lies where the FIH ended, not behind any offset.
    for (int i = 0; i < fih->numCodepages; i++) {
        if (int16_t r = readCodepage(load, i)) return r;
    }

    closeFile();
    removeConverterFolder();
    layoutOffsets();
    return 0;
}
