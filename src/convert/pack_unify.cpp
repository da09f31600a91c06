#include "convert/pack.h"
#include "convert/pack_read.h"

#include "formats/font_file.h"
#include "formats/pack_characters.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr int heights[] = {8, 14, 16};

std::string numbersOf(const FontSet& set) {
    std::string s;
    for (int cp = 0; cp < set.fih->numCodepages; cp++)
        s += (s.empty() ? "" : ", ") + std::to_string(set.cpeh[cp]->codepage);
    return s;
}

} // namespace

PackReport unifyPack(uint16_t codepage, const std::string& input, const std::string& output,
                     const ConvertFiles& files) {
    PackReport report;
    PackRead pack = readPack(input, files);
    report.notes = std::move(pack.notes);
    if (pack.status != convertDone) {
        report.status = pack.status;
        report.error = pack.error;
        return report;
    }
    FontSet& set = *pack.set;
    int chosen = -1;
    for (int cp = 0; cp < set.fih->numCodepages; cp++)
        if (set.cpeh[cp]->codepage == codepage) chosen = cp;
    if (chosen < 0) {
        report.status = convertDamaged;
        report.error = input + " has no code page " + std::to_string(codepage) + " (it holds " +
                       numbersOf(set) + ")";
        return report;
    }

    long glyphs = 0, byMost = 0;
    std::set<int> pages;
    for (int h : heights) {
        for (char32_t ch : heldCharacters(set, h)) {
            const std::vector<std::vector<Holder>> variants = glyphVariants(set, h, ch);
            if (variants.size() < 2) continue;
            // The chosen page's glyph, else the one drawn most; groups come in the file's order,
            // so the first of the largest is the earlier page's.
            auto from = std::find_if(variants.begin(), variants.end(), [&](const auto& v) {
                return std::any_of(v.begin(), v.end(),
                                   [&](const Holder& x) { return x.cp == chosen; });
            });
            if (from == variants.end()) {
                from = std::max_element(
                    variants.begin(), variants.end(),
                    [](const auto& a, const auto& b) { return a.size() < b.size(); });
                byMost++;
            }
            const uint8_t* rows = heldGlyph(set, h, from->front());
            for (const auto& v : variants) {
                if (&v == &*from) continue;
                for (const Holder& x : v) {
                    std::memcpy(*bitmapSlot(set, x.cp, h) + std::size_t(x.byte) * std::size_t(h),
                                rows, std::size_t(h));
                    glyphs++;
                    pages.insert(x.cp);
                }
            }
        }
    }

    const Bytes bytes = fontFileBytes(set, Trailer::with);
    std::string why;
    if (bytes.empty() || !files.replace(output, bytes, why)) {
        report.status = convertUnwritable;
        report.error =
            output + ": cannot write: " + (bytes.empty() ? "nothing could be made" : why);
        return report;
    }
    report.done = input + " -> " + output + " (the glyphs of code page " +
                  std::to_string(codepage) + ": " + std::to_string(glyphs) +
                  (glyphs == 1 ? " glyph" : " glyphs") + " changed in " +
                  std::to_string(pages.size()) + (pages.size() == 1 ? " code page" : " code pages");
    if (byMost)
        report.done += ", " + std::to_string(byMost) +
                       (byMost == 1 ? " character" : " characters") +
                       " without a glyph there given the one most pages draw";
    report.done += ")";
    return report;
}
