#include "convert/review.h"

#include "convert/pack_read.h"
#include "convert/picture.h"
#include "files/printed_name.h"
#include "formats/code_page_font.h"
#include "formats/codepage_map.h"
#include "formats/png_sheet.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <map>
#include <set>

namespace {

// One font of a code page as compared: its 256 glyphs and what each byte got.
struct ComparedFont {
    int height;
    Bytes glyphs;
    std::array<ByteFill, glyphCount> fill;
};
struct ComparedPage {
    uint16_t codepage;
    std::vector<ComparedFont> fonts;
};

// A glyph that differs, or that one file alone draws; nullptr rows for the file without it.
struct Finding {
    std::string where;     // "850 16 0x82", "16 #130", "16"
    std::string codePoint; // "U+00E9", or ""
    int height;
    const uint8_t* before;
    const uint8_t* after;
    int pixels;
};

ComparedFont* fontOf(ComparedPage& page, int height) {
    for (ComparedFont& f : page.fonts)
        if (f.height == height) return &f;
    return nullptr;
}

// The file's code pages, and its fonts of characters placed on each code page of `numbers`
// through that page's table; a second font of a page's height fills only its blanks.
std::vector<ComparedPage> pagesOf(const ReviewedFile& file, const std::vector<uint16_t>& numbers) {
    std::vector<ComparedPage> pages;
    for (const CodePageFonts& p : file.pages) {
        ComparedPage page{p.codepage, {}};
        for (const BitmapFont& f : p.fonts) {
            ComparedFont font{f.height, f.glyphs, {}};
            font.fill.fill(ByteFill::given);
            font.glyphs.resize(std::size_t(glyphCount) * std::size_t(f.height));
            page.fonts.push_back(std::move(font));
        }
        pages.push_back(std::move(page));
    }
    for (uint16_t number : numbers) {
        auto page = std::find_if(pages.begin(), pages.end(),
                                 [&](const ComparedPage& p) { return p.codepage == number; });
        for (const BitmapFont& f : file.fonts) {
            PlacedFont placed = placeFont(f, number);
            if (page == pages.end()) {
                pages.push_back({number, {}});
                page = pages.end() - 1;
            }
            ComparedFont* held = fontOf(*page, f.height);
            if (!held) {
                page->fonts.push_back({f.height, std::move(placed.font.glyphs), placed.fill});
                continue;
            }
            PlacedFont into;
            into.font.height = held->height;
            into.font.glyphs = std::move(held->glyphs);
            into.fill = held->fill;
            fillBlanks(into, placed);
            held->glyphs = std::move(into.font.glyphs);
            held->fill = into.fill;
        }
    }
    return pages;
}

int pixels(const uint8_t* a, const uint8_t* b, int rows) {
    int n = 0;
    for (int r = 0; r < rows; r++)
        n += std::popcount(unsigned((a ? a[r] : 0) ^ (b ? b[r] : 0)));
    return n;
}

std::string pixelCount(int n) { return std::to_string(n) + (n == 1 ? " pixel" : " pixels"); }

std::string codePointOf(char32_t ch) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(ch));
    return text;
}

struct Counts {
    int differ = 0;
    int glyphsOnly[2] = {};
    int pagesOnly[2] = {};
    int heightsOnly[2] = {};
};

class Comparison {
  public:
    Comparison(const std::string& before, const std::string& after)
        : names{printedName(before), printedName(after)} {}

    std::vector<Finding> findings;
    std::vector<std::string> lines;
    Counts counts;

    void pages(std::vector<ComparedPage>& a, std::vector<ComparedPage>& b) {
        for (ComparedPage& pa : a) {
            auto pb = std::find_if(b.begin(), b.end(), [&](const ComparedPage& p) {
                return p.codepage == pa.codepage;
            });
            if (pb == b.end()) {
                pageOnly(pa.codepage, 0);
                continue;
            }
            std::set<int> heights;
            for (const ComparedFont& f : pa.fonts)
                heights.insert(f.height);
            for (const ComparedFont& f : pb->fonts)
                heights.insert(f.height);
            for (int h : heights)
                fonts(pa.codepage, h, fontOf(pa, h), fontOf(*pb, h));
        }
        for (const ComparedPage& pb : b)
            if (std::none_of(a.begin(), a.end(),
                             [&](const ComparedPage& p) { return p.codepage == pb.codepage; }))
                pageOnly(pb.codepage, 1);
    }

    void characters(const std::vector<BitmapFont>& a, const std::vector<BitmapFont>& b) {
        std::set<int> heights;
        for (const BitmapFont& f : a)
            heights.insert(f.height);
        for (const BitmapFont& f : b)
            heights.insert(f.height);
        for (int h : heights) {
            const BitmapFont* fa = firstOf(a, h);
            const BitmapFont* fb = firstOf(b, h);
            if (!fa || !fb) {
                heightOnly(std::to_string(h), fa ? 0 : 1);
                continue;
            }
            glyphsOf(*fa, *fb);
        }
    }

  private:
    std::string names[2];

    static const BitmapFont* firstOf(const std::vector<BitmapFont>& fonts, int height) {
        for (const BitmapFont& f : fonts)
            if (f.height == height) return &f;
        return nullptr;
    }

    void pageOnly(uint16_t number, int side) {
        lines.push_back(std::to_string(number) + ": code page only in " + names[side]);
        counts.pagesOnly[side]++;
    }
    void heightOnly(const std::string& where, int side) {
        lines.push_back(where + ": height only in " + names[side]);
        counts.heightsOnly[side]++;
    }

    // The glyph named by where it stands and its character (noCharacter: none); a file
    // without it (nullptr) counts as blank there.
    void glyph(const std::string& where, char32_t ch, int height, const uint8_t* a,
               const uint8_t* b) {
        const int n = pixels(a, b, height);
        if (n == 0) return;
        const std::string codePoint = ch == noCharacter ? "" : codePointOf(ch);
        std::string line = where;
        if (ch != noCharacter) line += " " + codePoint + shownAfterCodePoint(ch);
        if (a && b) {
            line += ": " + pixelCount(n);
            counts.differ++;
        } else {
            line += ": only in " + names[a ? 0 : 1];
            counts.glyphsOnly[a ? 0 : 1]++;
        }
        lines.push_back(line);
        findings.push_back({where, codePoint, height, a, b, n});
    }

    void fonts(uint16_t codepage, int h, const ComparedFont* a, const ComparedFont* b) {
        const std::string where = std::to_string(codepage) + " " + std::to_string(h);
        if (!a || !b) {
            heightOnly(where, a ? 0 : 1);
            return;
        }
        for (int byte = 0; byte < glyphCount; byte++) {
            const ByteFill fa = a->fill[std::size_t(byte)], fb = b->fill[std::size_t(byte)];
            // A byte that holds no character in a font placed by character has nothing to match.
            if (fa == ByteFill::nothing || fb == ByteFill::nothing) continue;
            char head[16];
            std::snprintf(head, sizeof head, " 0x%02X", unsigned(byte));
            char32_t ch = byteCharacters(codepage, uint8_t(byte)).front();
            if (ch >= directGlyphBase && ch < directGlyphBase + glyphCount) ch = noCharacter;
            const std::size_t at = std::size_t(byte) * std::size_t(h);
            glyph(where + head, ch, h, fa == ByteFill::given ? a->glyphs.data() + at : nullptr,
                  fb == ByteFill::given ? b->glyphs.data() + at : nullptr);
        }
    }

    // Glyphs by their characters where both fonts have a table, else by number (or by byte
    // value where both give those).
    void glyphsOf(const BitmapFont& a, const BitmapFont& b) {
        const GlyphCodes codes = a.codes == b.codes ? a.codes : GlyphCodes::order;
        const auto keyed = [&](const BitmapFont& f) {
            std::map<char32_t, const uint8_t*> glyphs;
            for (std::size_t g = 0; g < f.numGlyphs(); g++) {
                const uint8_t* rows = f.glyphs.data() + g * std::size_t(f.height);
                if (codes == GlyphCodes::order) {
                    glyphs.emplace(char32_t(g), rows);
                    continue;
                }
                if (g < f.code.size())
                    for (char32_t c : f.code[g])
                        glyphs.emplace(c, rows); // the first glyph of a character keeps it
            }
            return glyphs;
        };
        const auto ga = keyed(a), gb = keyed(b);
        std::set<char32_t> keys;
        for (const auto& [k, rows] : ga)
            keys.insert(k);
        for (const auto& [k, rows] : gb)
            keys.insert(k);
        for (char32_t k : keys) {
            char head[32];
            if (codes == GlyphCodes::order)
                std::snprintf(head, sizeof head, "%d #%u", a.height, unsigned(k));
            else if (codes == GlyphCodes::bytes)
                std::snprintf(head, sizeof head, "%d 0x%02X", a.height, unsigned(k));
            else
                std::snprintf(head, sizeof head, "%d", a.height);
            const auto pa = ga.find(k), pb = gb.find(k);
            glyph(head, codes == GlyphCodes::unicode ? k : noCharacter, a.height,
                  pa == ga.end() ? nullptr : pa->second, pb == gb.end() ? nullptr : pb->second);
        }
    }
};

std::string countsLine(const Counts& c, const std::string names[2]) {
    std::string s;
    const auto add = [&](int n, const char* one, const char* many, const std::string& rest) {
        if (n == 0) return;
        s += (s.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? one : many) + rest;
    };
    add(c.differ, "glyph differs", "glyphs differ", "");
    for (int side : {0, 1}) {
        add(c.glyphsOnly[side], "glyph", "glyphs", " only in " + names[side]);
        add(c.pagesOnly[side], "code page", "code pages", " only in " + names[side]);
        add(c.heightsOnly[side], "height", "heights", " only in " + names[side]);
    }
    return s.empty() ? "the same glyphs" : s;
}

// ---- The picture

const Colour removedColour{210, 0, 0}, addedColour{0, 150, 0}, keptColour = grey(170);

// The picture's words in its 8 x 8 font, which has ASCII alone.
std::string drawable(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (c < 0x80)
            out += c >= 0x20 && c < 0x7F ? char(c) : '?';
        else if ((c & 0xC0) == 0xC0)
            out += '?'; // one for each character beyond ASCII
    return out;
}

Bytes drawFindings(const std::vector<Finding>& findings, const std::string& before,
                   const std::string& after, int scale, std::string& error) {
    const int t = std::max(1, scale / 4), pad = 2 * t, textH = (textCell + 1) * t;
    const int frameW = 8 * scale + 2, gap = std::max(2, scale);
    // Two lines of label: where the glyph stands, then its code point and the pixels changed.
    const auto second = [](const Finding& f) {
        const std::string what = f.before && f.after ? std::to_string(f.pixels) + " px"
                                 : f.before          ? "before only"
                                                     : "after only";
        return f.codePoint.empty() ? what : f.codePoint + " " + what;
    };
    int tallest = 1;
    std::size_t longest = 8;
    for (const Finding& f : findings) {
        tallest = std::max(tallest, f.height);
        longest = std::max({longest, f.where.size(), second(f).size()});
    }
    const long long labelW = (long long)longest * textCell * t;
    const long long cellW = std::max<long long>(3 * frameW + 2 * gap, labelW) + 2 * pad;
    const long long cellH = pad + 2 * textH + pad + tallest * scale + 2 + pad;
    const std::vector<std::string> head = {"before: " + drawable(before),
                                           "after:  " + drawable(after),
                                           "each: before | after | changed: red gone, green new"};
    std::size_t headW = 0;
    for (const std::string& line : head)
        headW = std::max(headW, line.size());
    const long long columns = std::clamp<long long>((long long)findings.size(), 1, 8);
    const long long rows =
        std::max<long long>(1, ((long long)findings.size() + columns - 1) / columns);
    const long long headH = pad + (long long)head.size() * textH + pad;
    const long long width =
        std::max(1 + columns * (cellW + 1), 2 * pad + (long long)headW * textCell * t + 2);
    const long long height = 1 + headH + 1 + rows * (cellH + 1);
    if (width * height > maxPicturePixels) {
        error = "the picture would be " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, more than the " + std::to_string(maxPicturePixels) +
                " of the largest sheet: choose a smaller --scale";
        return {};
    }
    Picture pic(int(width), int(height), true);
    for (std::size_t k = 0; k < head.size(); k++)
        pic.text(1 + pad, 1 + pad + int(k) * textH, head[k], t);
    const int top = int(1 + headH);
    pic.fill(0, top, pic.width(), 1, ruleColour);
    if (findings.empty()) pic.text(1 + pad, top + 1 + pad, "no glyph differs", t);
    for (std::size_t k = 0; k < findings.size(); k++) {
        const Finding& f = findings[k];
        const int x = int(1 + (long long)(k % columns) * (cellW + 1)) + pad;
        const int y = int(top + 1 + (long long)(k / columns) * (cellH + 1)) + pad;
        pic.text(x, y, f.where, t);
        pic.text(x, y + textH, second(f), t);
        const int gy = y + 2 * textH + pad;
        const uint8_t* panels[2] = {f.before, f.after};
        for (int p = 0; p < 3; p++) {
            const int gx = x + p * (frameW + gap);
            pic.fill(gx, gy, frameW, f.height * scale + 2, ruleColour);
            pic.fill(gx + 1, gy + 1, 8 * scale, f.height * scale, paperColour);
            if (p < 2) {
                if (panels[p]) pic.glyph(gx + 1, gy + 1, panels[p], f.height, scale);
                continue;
            }
            for (int r = 0; r < f.height; r++) {
                const uint8_t a = f.before ? f.before[r] : 0, b = f.after ? f.after[r] : 0;
                const uint8_t kept = a & b, gone = a & ~b, added = b & ~a;
                pic.glyph(gx + 1, gy + 1 + r * scale, &kept, 1, scale, keptColour);
                pic.glyph(gx + 1, gy + 1 + r * scale, &gone, 1, scale, removedColour);
                pic.glyph(gx + 1, gy + 1 + r * scale, &added, 1, scale, addedColour);
            }
        }
    }
    for (long long r = 1; r <= rows; r++)
        pic.fill(0, int(top + r * (cellH + 1)), pic.width(), 1, ruleColour);
    for (long long c = 1; c < columns; c++)
        pic.fill(int(c * (cellW + 1)), top, 1, pic.height() - top, ruleColour);
    pic.fill(0, 0, pic.width(), 1, ruleColour);
    pic.fill(0, 0, 1, pic.height(), ruleColour);
    pic.fill(pic.width() - 1, 0, 1, pic.height(), ruleColour);
    return pic.png();
}

std::vector<uint16_t> numbersOf(const ReviewedFile& a, const ReviewedFile& b) {
    std::vector<uint16_t> numbers;
    for (const ReviewedFile* f : {&a, &b})
        for (const CodePageFonts& p : f->pages)
            if (std::find(numbers.begin(), numbers.end(), p.codepage) == numbers.end())
                numbers.push_back(p.codepage);
    return numbers;
}

} // namespace

ReviewReport diffFonts(const std::string& before, const std::string& after,
                       const ReviewChoice& choice, const std::string& picture, int scale,
                       const ConvertFiles& files) {
    ReviewReport report;
    // A scalable font is drawn for the code pages the other file holds.
    ReviewChoice drawn = choice;
    if (drawn.drawFor.empty()) drawn.drawFor = choice.codepages;
    ReviewedFile a = readReviewed(before, drawn, files);
    ReviewedFile b = readReviewed(after, drawn, files);
    if (drawn.drawFor.empty() && (a.fonts.size() || b.fonts.size())) {
        drawn.drawFor = numbersOf(a, b);
        if (!drawn.drawFor.empty()) {
            if (a.drawn) a = readReviewed(before, drawn, files);
            if (b.drawn) b = readReviewed(after, drawn, files);
        }
    }
    for (ReviewedFile* f : {&a, &b}) {
        report.notes.insert(report.notes.end(), f->notes.begin(), f->notes.end());
        if (f->status == convertDone) continue;
        // Status 1 says that glyphs differ: a file that cannot be read is trouble of the next.
        report.status = std::max(int(convertDamaged), f->status);
        report.error = f->error;
        return report;
    }

    // What was asked for must be there to compare, or the answer "the same" would say nothing.
    const auto has = [&](const auto& test) {
        for (const ReviewedFile* f : {&a, &b}) {
            for (const CodePageFonts& p : f->pages)
                for (const BitmapFont& font : p.fonts)
                    if (test(p.codepage, font.height, true)) return true;
            for (const BitmapFont& font : f->fonts)
                if (test(0, font.height, false)) return true;
        }
        return false;
    };
    for (uint16_t cp : choice.codepages)
        if (!has([&](uint16_t number, int, bool page) { return !page || number == cp; })) {
            report.status = convertDamaged;
            report.error =
                "neither " + before + " nor " + after + " has code page " + std::to_string(cp);
            return report;
        }
    for (int h : choice.heights)
        if (!has([&](uint16_t, int height, bool) { return height == h; })) {
            report.status = convertDamaged;
            report.error = "neither " + before + " nor " + after + " has a font of " +
                           std::to_string(h) + " rows";
            return report;
        }

    Comparison c(before, after);
    const bool byCodePage = !choice.codepages.empty() || !a.pages.empty() || !b.pages.empty();
    std::vector<ComparedPage> pa, pb;
    if (byCodePage) {
        const std::vector<uint16_t> numbers =
            choice.codepages.empty() ? numbersOf(a, b) : choice.codepages;
        pa = pagesOf(a, numbers);
        pb = pagesOf(b, numbers);
        c.pages(pa, pb);
    } else {
        c.characters(a.fonts, b.fonts);
    }
    report.lines = std::move(c.lines);
    report.status = report.lines.empty() ? fontsAlike : fontsDiffer;
    const std::string names[2] = {before, after};
    report.done = before + " against " + after + ": " + countsLine(c.counts, names);
    if (picture.empty()) return report;
    std::string why;
    const Bytes png = drawFindings(c.findings, before, after, scale, why);
    // The status stays what was found, unless the picture fails.
    if (const int failed = writeReviewPicture(picture, png, why, files, report.error)) {
        report.status = failed;
        return report;
    }
    report.done += ", drawn in " + picture;
    return report;
}
