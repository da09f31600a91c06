// Two fonts side by side for a review, and one as stable text for version control:
// vorla-convert --diff and --dump.
#pragma once

#include "convert/convert.h"

#include <cstdint>
#include <string>
#include <vector>

// A file's fonts as a review reads them. A file of code pages (FONT, FONT.NT, compressed,
// DRFONT, raw, a yaff font naming its code page) gives its code pages with every height it
// holds; any other font (PSF, BDF, Unifont hex, PNG, a yaff font labelled by character, the
// fonts FreeType reads) its glyphs with the characters they show, or in their order.
struct ReviewedFile {
    int status = convertDone; // else convertUnreadable or convertDamaged, with `error`
    std::string error;
    std::vector<std::string> notes;
    std::vector<CodePageFonts> pages;
    std::vector<BitmapFont> fonts;
    bool drawn = false; // the fonts are a scalable font's, drawn for ReviewChoice::drawFor
};

// What a review takes of the files: the code pages and heights asked for (empty: all). A scalable
// font is drawn for `drawFor` (empty: 437) at each height asked, else at 8, 14 and 16 rows.
struct ReviewChoice {
    std::vector<uint16_t> codepages;
    std::vector<int> heights;
    std::vector<uint16_t> drawFor;
};
ReviewedFile readReviewed(const std::string& input, const ReviewChoice& choice,
                          const ConvertFiles& files);

// The exit status of a diff, as cmp and diff have it: 0 the same glyphs, 1 some differ; any
// other status is trouble, as ConvertStatus gives it (a file that cannot be read counts as
// damaged here).
enum DiffStatus : int { fontsAlike = 0, fontsDiffer = 1 };

struct ReviewReport {
    int status = convertDone;
    std::string error;              // for trouble: one line, what and where
    std::vector<std::string> notes; // warnings, one line each
    // --diff: "850 16 0x82 U+00E9 é: 3 pixels" for each glyph that differs, and a line for what
    // one file alone has. --dump: the text, a line each.
    std::vector<std::string> lines;
    std::string done; // --diff: the counts
};

// `before` against `after`: code pages by number, their fonts by height and their glyphs by
// byte; a font of characters against code pages through each code page's table, and against
// another such font by character (by glyph number where either has no Unicode table), or
// through the table of each code page asked for. A character one file lacks counts as blank
// there. With `picture`, each glyph that differs drawn as before | after | the pixels changed,
// at `scale`, into a PNG replaced as outputs are.
ReviewReport diffFonts(const std::string& before, const std::string& after,
                       const ReviewChoice& choice, const std::string& picture, int scale,
                       const ConvertFiles& files);

// Every glyph of the file as text that stays the same while the glyphs do: a line for each code
// page and height, then for each byte a line naming it, its character and where it stands
// ("437 16 0x82 U+00E9 é") and its rows of '#' and '.'; a font of characters by its glyphs'
// numbers ("16 #130 U+00E9 é").
ReviewReport dumpFonts(const std::string& input, const ReviewChoice& choice,
                       const ConvertFiles& files);
