#include "convert/pack.h"
#include "convert/pack_read.h"

#include "convert/picture.h"
#include "formats/pack_characters.h"
#include "formats/png_sheet.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int heights[] = {8, 14, 16};
constexpr int numberWidth = 5; // characters of the widest code page number
constexpr int labelWidth = 6;  // "U+00B0", "8x16"

// One character whose glyphs differ, at one height.
struct Finding {
    int height;
    char32_t ch;
    std::vector<std::vector<Holder>> variants;
};

std::string line(const FontSet& set, const Finding& f) {
    char head[32];
    std::snprintf(head, sizeof head, "%d U+%04X", f.height, unsigned(f.ch));
    std::string text = head + shownAfterCodePoint(f.ch) + " :";
    for (std::size_t v = 0; v < f.variants.size(); v++) {
        if (v) text += " |";
        for (const Holder& h : f.variants[v])
            text += " " + std::to_string(set.cpeh[h.cp]->codepage);
    }
    return text;
}

// A row for each finding: its height and code point at the left, then each variant's glyph
// in a frame with its code pages under it, one a line.
Bytes drawFindings(const FontSet& set, const std::vector<Finding>& findings, int scale,
                   std::string& error) {
    const int t = std::max(1, scale / 2), pad = 2 * t, textH = (textCell + 1) * t;
    const int cellW = std::max(8 * scale + 2, numberWidth * textCell * t) + 2 * pad;
    const int labelW = labelWidth * textCell * t + 2 * pad;
    std::size_t most = 1;
    long long height = 1;
    std::vector<int> rowH;
    for (const Finding& f : findings) {
        std::size_t pages = 0;
        for (const auto& v : f.variants)
            pages = std::max(pages, v.size());
        most = std::max(most, f.variants.size());
        rowH.push_back(pad + f.height * scale + 2 + pad + int(pages) * textH + pad);
        height += rowH.back() + 1;
    }
    if (findings.empty()) {
        rowH.push_back(textH + 2 * pad);
        height += rowH.back() + 1;
    }
    const long long width = 1 + labelW + (long long)(most)*cellW + 1;
    if (width * height > maxPicturePixels) {
        error = "the picture would be " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, more than the " + std::to_string(maxPicturePixels) +
                " of the largest sheet: choose a smaller --scale";
        return {};
    }
    Picture pic(int(width), int(height), false);
    pic.fill(0, 0, pic.width(), 1, ruleColour);
    int y = 1;
    if (findings.empty()) {
        pic.text(pad + 1, y + pad, "no glyph differs", t);
        pic.fill(0, y + rowH[0], pic.width(), 1, ruleColour);
    }
    for (std::size_t k = 0; k < findings.size(); k++) {
        const Finding& f = findings[k];
        char label[16];
        std::snprintf(label, sizeof label, "8x%02d", f.height);
        pic.text(1 + pad, y + pad, label, t);
        std::snprintf(label, sizeof label, "U+%04X", unsigned(f.ch));
        pic.text(1 + pad, y + pad + textH + pad, label, t);
        for (std::size_t v = 0; v < f.variants.size(); v++) {
            const int x = 1 + labelW + int(v) * cellW + pad;
            const std::vector<Holder>& pages = f.variants[v];
            // A frame one pixel round the glyph's cell shows its blank rows and columns too.
            pic.fill(x, y + pad, 8 * scale + 2, f.height * scale + 2, ruleColour);
            pic.fill(x + 1, y + pad + 1, 8 * scale, f.height * scale, paperColour);
            pic.glyph(x + 1, y + pad + 1, heldGlyph(set, f.height, pages.front()), f.height, scale);
            int ty = y + pad + f.height * scale + 2 + pad;
            for (const Holder& h : pages) {
                pic.text(x, ty, std::to_string(set.cpeh[h.cp]->codepage), t);
                ty += textH;
            }
        }
        y += rowH[k];
        pic.fill(0, y, pic.width(), 1, ruleColour);
        y++;
    }
    pic.fill(0, 0, 1, pic.height(), ruleColour);
    pic.fill(pic.width() - 1, 0, 1, pic.height(), ruleColour);
    return pic.png();
}

} // namespace

PackReport checkPack(const std::string& input, const std::string& picture, int scale,
                     const ConvertFiles& files) {
    PackReport report;
    PackRead pack = readPack(input, files);
    report.notes = std::move(pack.notes);
    if (pack.status != convertDone) {
        // Status 1 says that glyphs differ: a file that cannot be read is trouble of the next.
        report.status = std::max(int(convertDamaged), pack.status);
        report.error = pack.error;
        return report;
    }
    const FontSet& set = *pack.set;
    std::vector<Finding> findings;
    std::string counts;
    for (int h : heights) {
        int found = 0;
        for (char32_t ch : heldCharacters(set, h)) {
            std::vector<std::vector<Holder>> variants = glyphVariants(set, h, ch);
            if (variants.size() < 2) continue;
            findings.push_back({h, ch, std::move(variants)});
            report.lines.push_back(line(set, findings.back()));
            found++;
        }
        bool held = false;
        for (int cp = 0; cp < set.fih->numCodepages; cp++)
            held = held || hasHeight(set, cp, h);
        if (held)
            counts += (counts.empty() ? "" : ", ") + std::to_string(found) + " at " +
                      std::to_string(h) + " rows";
    }
    report.status = findings.empty() ? packAgrees : packDiffers;
    report.done = input + ": " + std::to_string(findings.size()) +
                  (findings.size() == 1 ? " character differs" : " characters differ") +
                  " between code pages (" + counts + ")";
    if (picture.empty()) return report;
    std::string why;
    const Bytes png = drawFindings(set, findings, scale, why);
    // The status stays what was found, unless the picture fails.
    if (const int failed = writeReviewPicture(picture, png, why, files, report.error)) {
        report.status = failed;
        return report;
    }
    report.done += ", drawn in " + picture;
    return report;
}
