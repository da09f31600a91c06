#include "convert/pack_read.h"

#include "formats/codepage_map.h"
#include "formats/font_file.h"
#include "formats/font_kinds.h"
#include "formats/pack_characters.h"

namespace {

const char* kindName(FontKind kind) {
    switch (kind) {
    case FontKind::psf:
        return "a PSF font";
    case FontKind::bdf:
        return "a BDF font";
    case FontKind::png:
        return "a PNG picture";
    case FontKind::gzip:
        return "gzip-compressed";
    case FontKind::unifontHex:
        return "a Unifont hex file";
    case FontKind::rawFont:
        return "a raw font";
    default:
        return "of no known kind";
    }
}

// The loader's refusal as one line, without its line end.
std::string refusalLine(const Result& refused) {
    std::string text = numberedText(refused, "");
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

PackRead readPack(const std::string& input, const ConvertFiles& files) {
    PackRead pack;
    Bytes data;
    std::string why;
    switch (files.read(input, data, why)) {
    case InputRead::read:
        break;
    case InputRead::failed:
        pack.status = convertUnreadable;
        pack.error = input + ": cannot read: " + why;
        return pack;
    case InputRead::tooLarge:
        pack.status = convertDamaged;
        pack.error = input + ": larger than " + std::to_string(maxFontBytes >> 20) +
                     " MiB, more than any font";
        return pack;
    }
    const FontKind kind = fontKindOf(data);
    if (kind != FontKind::fontFile && kind != FontKind::compressedFontFile &&
        kind != FontKind::drfont) {
        pack.status = kind == FontKind::unknown ? convertUnreadable : convertDamaged;
        pack.error = input + ": " + kindName(kind) + ", not a FONT or DRFONT file of code pages";
        return pack;
    }
    FontFileRead read =
        readFontFileBytes(data, [&](Bytes& plain) { return files.unpack(input, plain); });
    if (read.result.code) {
        const bool unread = read.result.code == 101 || read.result.code == 102;
        pack.status =
            unread && kind != FontKind::compressedFontFile ? convertUnreadable : convertDamaged;
        pack.error = input + ": " + refusalLine(read.result);
        return pack;
    }
    if (read.missingBytes > 0)
        pack.notes.push_back(input + " ends early: " + std::to_string(read.missingBytes) +
                             (read.missingBytes == 1 ? " byte" : " bytes") +
                             " missing, taken as blank");
    for (const std::string& what : read.leftOut)
        pack.notes.push_back(input + ": left out: " + what);
    pack.set = std::move(read.set);
    return pack;
}

std::string shownAfterCodePoint(char32_t ch) {
    if (showsNothingByItself(ch)) return "";
    std::string text = " ";
    return text += encodeUtf8(std::u32string(1, ch));
}
