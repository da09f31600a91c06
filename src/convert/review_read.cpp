#include "convert/review.h"

#include "convert/freetype_inputs.h"
#include "formats/bitmap_strikes.h"
#include "formats/drfont.h"
#include "formats/font_file.h"
#include "formats/font_kinds.h"
#include "formats/gzip.h"
#include "formats/held_fonts.h"
#include "formats/png_sheet.h"
#include "formats/raw_font.h"
#include "formats/unifont_hex.h"
#include "formats/yaff.h"

#include <algorithm>
#include <new>

namespace {

constexpr int fontFileHeights[] = {8, 14, 16};

struct Refused {
    int status;
    std::string line;
};

std::string readError(const std::string& input, const FontError& e) {
    return input + ": " + e.where + ": " + e.what + (e.detail.empty() ? "" : " (" + e.detail + ")");
}

std::string refusalLine(const Result& refused) {
    std::string text = numberedText(refused, "");
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

void fontFile(ReviewedFile& f, const std::string& input, const Bytes& data, FontKind kind,
              const ConvertFiles& files) {
    const FontFileRead read =
        readFontFileBytes(data, [&](Bytes& plain) { return files.unpack(input, plain); });
    if (const int16_t code = read.result.code) {
        const bool unread = (code == 101 || code == 102) && kind != FontKind::compressedFontFile;
        throw Refused{unread ? convertUnreadable : convertDamaged,
                      input + ": " + refusalLine(read.result)};
    }
    if (read.missingBytes > 0)
        f.notes.push_back(input + " ends early: " + std::to_string(read.missingBytes) +
                          (read.missingBytes == 1 ? " byte" : " bytes") +
                          " missing, taken as blank");
    f.pages = codePagesOf(*read.set);
}

// Fonts that name their code page become code pages; the others keep their characters.
void yaffFile(ReviewedFile& f, const std::string& input, const Bytes& data) {
    YaffRead read;
    FontError error;
    if (!readYaff(data, read, error, Cells::fittable))
        throw Refused{convertDamaged, readError(input, error)};
    YaffRead named;
    for (YaffFont& y : read.fonts)
        if (y.codepage)
            named.fonts.push_back(std::move(y));
        else
            f.fonts.push_back(std::move(y.font));
    std::vector<std::string> leftOut = std::move(read.leftOut);
    if (!yaffCodePages(named, 0, f.pages, leftOut, error))
        throw Refused{convertDamaged, readError(input, error)};
    for (const std::string& what : leftOut)
        f.notes.push_back(input + ": left out: " + what);
}

void freeTypeFont(ReviewedFile& f, const std::string& input, const Bytes& data, FontKind kind,
                  const ReviewChoice& choice) {
    InputFonts in;
    std::string why;
    std::vector<int> heights = choice.heights;
    if (heights.empty()) heights.assign(std::begin(fontFileHeights), std::end(fontFileHeights));
    const bool read = kind == FontKind::scalableFont
                          ? scalableInputFonts(data, heights, 0, choice.drawFor, true, in, why)
                          : strikeInputFonts(data, choice.heights, false, in, why);
    if (!read) throw Refused{convertDamaged, input + ": " + why};
    for (const std::string& note : in.notes)
        f.notes.push_back(input + ": " + note);
    f.fonts = std::move(in.fonts);
    f.drawn = kind == FontKind::scalableFont;
}

void read(ReviewedFile& f, const std::string& input, const ReviewChoice& choice,
          const ConvertFiles& files) {
    Bytes data;
    std::string why;
    switch (files.read(input, data, why)) {
    case InputRead::read:
        break;
    case InputRead::failed:
        throw Refused{convertUnreadable, input + ": cannot read: " + why};
    case InputRead::tooLarge:
        throw Refused{convertDamaged, input + ": larger than " +
                                          std::to_string(maxFontBytes >> 20) +
                                          " MiB, more than any font"};
    }
    const FontKind kind = fontKindOf(data);
    BitmapFont font;
    FontError error;
    switch (kind) {
    case FontKind::fontFile:
    case FontKind::compressedFontFile:
        fontFile(f, input, data, kind, files);
        return;
    case FontKind::drfont:
        if (!readDrfont(data, f.pages, error))
            throw Refused{convertDamaged, readError(input, error)};
        return;
    case FontKind::yaff:
        yaffFile(f, input, data);
        return;
    case FontKind::scalableFont:
    case FontKind::bitmapStrikes:
        freeTypeFont(f, input, data, kind, choice);
        return;
    case FontKind::rawFont:
        // Bytes of no code page of their own: placed by their order, as a picture's.
        if (!readRawFont(data, font, error)) throw Refused{convertDamaged, readError(input, error)};
        break;
    case FontKind::png:
        if (!readPngSheet(data, font, error))
            throw Refused{convertDamaged, readError(input, error)};
        break;
    case FontKind::unifontHex: {
        std::size_t wide = 0;
        if (!readUnifontHex(data, font, wide, error))
            throw Refused{convertDamaged, readError(input, error)};
        if (wide)
            f.notes.push_back(input + ": " + std::to_string(wide) +
                              (wide == 1 ? " glyph" : " glyphs") + " 16 pixels wide left out");
        break;
    }
    default:
        if (kind == FontKind::unknown && formatOfName(input) == OutputFormat::yaff) {
            yaffFile(f, input, data);
            return;
        }
        switch (readLinuxFont(data, false, font, error, Cells::fittable)) {
        case ReadOutcome::unknownKind:
            if (Bytes plain; kind == FontKind::gzip && gunzip(data, maxFontBytes, plain, error) &&
                             isBitmapStrikes(plain)) {
                freeTypeFont(f, input, plain, FontKind::bitmapStrikes, choice);
                return;
            }
            throw Refused{convertUnreadable,
                          input + ": of no known kind" +
                              (kind == FontKind::gzip ? " (gzip-compressed)" : "")};
        case ReadOutcome::refused:
            throw Refused{convertDamaged, readError(input, error)};
        case ReadOutcome::done:
            break;
        }
    }
    f.fonts.push_back(std::move(font));
}

template <class T> bool chosen(const std::vector<T>& asked, T value) {
    return asked.empty() || std::find(asked.begin(), asked.end(), value) != asked.end();
}

} // namespace

ReviewedFile readReviewed(const std::string& input, const ReviewChoice& choice,
                          const ConvertFiles& files) {
    ReviewedFile f;
    try {
        read(f, input, choice, files);
    } catch (const Refused& r) {
        ReviewedFile refused;
        refused.status = r.status;
        refused.error = r.line;
        return refused;
    } catch (const std::bad_alloc&) {
        ReviewedFile refused;
        refused.status = convertDamaged;
        refused.error = input + ": not enough memory";
        return refused;
    }
    std::erase_if(f.pages,
                  [&](const CodePageFonts& p) { return !chosen(choice.codepages, p.codepage); });
    for (CodePageFonts& p : f.pages)
        std::erase_if(p.fonts,
                      [&](const BitmapFont& font) { return !chosen(choice.heights, font.height); });
    std::erase_if(f.fonts,
                  [&](const BitmapFont& font) { return !chosen(choice.heights, font.height); });
    return f;
}
