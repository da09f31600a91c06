// Font files read by the tests straight from their bytes, without the program's own records or
// loader, so that a mistake in those cannot hide itself: the chain of a FONT or FONT.NT file
// followed from its header, every offset as the file gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

struct FileFont {
    int height = 0;
    std::size_t at = 0;          // where its SFH lies
    std::vector<uint8_t> header; // the six SFH bytes
    std::vector<uint8_t> bitmap;
};
struct FilePage {
    uint16_t number = 0;
    std::size_t cpehAt = 0;
    uint32_t next = 0;              // the next CPEH's offset as the CPEH holds it
    std::vector<uint8_t> entryRest; // CPEH bytes other than the offsets
    std::vector<FileFont> fonts;
};
struct FontFile {
    bool nt = false; // FONT.NT: each CPEH's offsets count from that CPEH
    std::vector<FilePage> pages;
    // Offsets and sizes as the compact layout gives them; the last entry points at no next one,
    // or at the end of the data, as some tools write it.
    bool compact = true;
    std::string trailer; // what follows the last bitmap
};

namespace fontfile {

inline uint32_t u16(const std::vector<uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("read past the end");
    return uint32_t(b[at] | b[at + 1] << 8);
}
inline uint32_t u32(const std::vector<uint8_t>& b, std::size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}
inline std::vector<uint8_t> slice(const std::vector<uint8_t>& b, std::size_t at, std::size_t n) {
    if (at + n > b.size()) throw std::runtime_error("read past the end");
    return {b.begin() + long(at), b.begin() + long(at + n)};
}

} // namespace fontfile

// Throws on anything but a FONT or FONT.NT file, and on an offset past the end.
inline FontFile readFontFileChain(const std::vector<uint8_t>& b) {
    using namespace fontfile;
    FontFile file;
    if (b.size() < 25 || b[0] != 0xFF) throw std::runtime_error("not a FONT file");
    file.nt = std::memcmp(&b[1], "FONT.NT", 7) == 0;
    if (!file.nt && std::memcmp(&b[1], "FONT   ", 7) != 0)
        throw std::runtime_error("not a FONT file");
    const uint32_t fih = u32(b, 19);
    file.compact = !file.nt && fih == 23;
    const uint32_t n = u16(b, fih);
    std::size_t entry = fih + 2;
    std::size_t end = 0;
    for (uint32_t i = 0; i < n; i++) {
        FilePage page;
        page.cpehAt = entry;
        // cpehSize, deviceType, deviceName, codepage, reserved: everything but the two offsets.
        page.entryRest = slice(b, entry, 2);
        const std::vector<uint8_t> rest = slice(b, entry + 6, 18);
        page.entryRest.insert(page.entryRest.end(), rest.begin(), rest.end());
        page.number = uint16_t(u16(b, entry + 16));
        page.next = u32(b, entry + 2);
        const std::size_t base = file.nt ? entry : 0;
        const std::size_t info = u32(b, entry + 24) + base;
        const uint32_t fonts = u16(b, info + 2);
        const uint32_t fontsSize = u16(b, info + 4);
        std::size_t at = info + 6;
        for (uint32_t s = 0; s < fonts; s++) {
            FileFont font;
            font.at = at;
            font.header = slice(b, at, 6);
            font.height = font.header[0];
            at += 6;
            font.bitmap = slice(b, at, 256u * font.height);
            at += font.bitmap.size();
            page.fonts.push_back(font);
        }
        const bool last = i == n - 1;
        if (info != entry + 28 || fontsSize != at - (info + 6) ||
            (last ? page.next != 0 && page.next != at : page.next != at))
            file.compact = false;
        end = at;
        entry = page.next + base;
        file.pages.push_back(page);
    }
    file.trailer.assign(b.begin() + long(end), b.end());
    return file;
}
