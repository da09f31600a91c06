#include "convert/review.h"

#include "convert/pack_read.h"
#include "formats/code_page_font.h"

#include <cstdio>

namespace {

constexpr char setPixel = '#', clearPixel = '.';

// A device name's bytes in quotes, each that is no printable ASCII (and the quote and the
// backslash) as \xNN, so that the text says exactly what the file holds; the blanks that pad a
// shorter name to its 8 bytes left out, as every kind that carries one pads it alike.
std::string quoted(std::string device) {
    device.erase(device.find_last_not_of(' ') + 1);
    std::string s = "\"";
    for (unsigned char c : device) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            s += char(c);
            continue;
        }
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\x%02X", unsigned(c));
        s += esc;
    }
    return s + "\"";
}

std::string characterWords(char32_t ch) {
    char text[16];
    std::snprintf(text, sizeof text, " U+%04X", unsigned(ch));
    return text + shownAfterCodePoint(ch);
}

void rows(std::vector<std::string>& lines, const uint8_t* glyph, int height) {
    for (int r = 0; r < height; r++) {
        std::string row(8, clearPixel);
        for (int c = 0; c < 8; c++)
            if (glyph[r] & (0x80 >> c)) row[std::size_t(c)] = setPixel;
        lines.push_back(row);
    }
    lines.emplace_back();
}

void codePage(std::vector<std::string>& lines, const CodePageFonts& page) {
    for (const BitmapFont& font : page.fonts) {
        char head[64];
        std::snprintf(head, sizeof head, "code page %u 8x%02d", unsigned(page.codepage),
                      font.height);
        lines.push_back(head + (page.device.empty() ? "" : " device " + quoted(page.device)));
        lines.emplace_back();
        for (int b = 0; b < glyphCount; b++) {
            std::snprintf(head, sizeof head, "%u %d 0x%02X", unsigned(page.codepage), font.height,
                          unsigned(b));
            std::string line = head;
            const char32_t ch = byteCharacters(page.codepage, uint8_t(b)).front();
            if (ch < directGlyphBase || ch >= directGlyphBase + glyphCount)
                line += characterWords(ch);
            lines.push_back(line);
            rows(lines, font.glyphs.data() + std::size_t(b) * std::size_t(font.height),
                 font.height);
        }
    }
}

void characterFont(std::vector<std::string>& lines, const BitmapFont& font) {
    char head[64];
    std::snprintf(head, sizeof head, "font 8x%02d, %zu glyphs", font.height, font.numGlyphs());
    lines.push_back(head);
    lines.emplace_back();
    for (std::size_t g = 0; g < font.numGlyphs(); g++) {
        std::snprintf(head, sizeof head, "%d #%zu", font.height, g);
        std::string line = head;
        if (g < font.code.size())
            for (char32_t c : font.code[g]) {
                if (font.codes == GlyphCodes::unicode) {
                    line += characterWords(c);
                    continue;
                }
                std::snprintf(head, sizeof head, " 0x%02X", unsigned(c));
                line += head;
            }
        lines.push_back(line);
        rows(lines, font.glyphs.data() + g * std::size_t(font.height), font.height);
    }
}

} // namespace

ReviewReport dumpFonts(const std::string& input, const ReviewChoice& choice,
                       const ConvertFiles& files) {
    ReviewReport report;
    ReviewedFile file = readReviewed(input, choice, files);
    report.notes = std::move(file.notes);
    if (file.status != convertDone) {
        report.status = file.status;
        report.error = file.error;
        return report;
    }
    for (const CodePageFonts& page : file.pages)
        codePage(report.lines, page);
    for (const BitmapFont& font : file.fonts)
        characterFont(report.lines, font);
    return report;
}
