// The one reading of a pack for --check and --unify: a FONT file, compressed or not, or a DRFONT
// file, as its font set.
#pragma once

#include "convert/convert.h"
#include "model/fontset.h"

#include <string>
#include <vector>

struct PackRead {
    int status = convertDone; // else convertUnreadable or convertDamaged, with `error`
    std::string error;
    std::vector<std::string> notes; // what the set leaves out, a file that ends early
    OwnedFontSet set;
};

PackRead readPack(const std::string& input, const ConvertFiles& files);

// " °" for a character that shows by itself, "" for one named by its code point alone.
std::string shownAfterCodePoint(char32_t ch);
