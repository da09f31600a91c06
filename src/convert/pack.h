// A font pack (a FONT or DRFONT file of several code pages) checked for characters whose
// glyphs differ between the code pages that hold them, and made to agree: vorla-convert
// --check and --unify.
#pragma once

#include "convert/convert.h"

#include <cstdint>
#include <string>
#include <vector>

// The exit status of a check: the pages agree, or some character differs; any other status is
// trouble, as ConvertStatus gives it (an input that cannot be read counts as damaged here).
enum CheckStatus : int { packAgrees = 0, packDiffers = 1 };

struct PackReport {
    int status = convertDone;
    std::string error;              // for trouble: one line, what and where
    std::vector<std::string> notes; // warnings, one line each
    // A check's findings, "16 U+00B0 ° : 437 850 852 | 853 857 858": for each height, each
    // character whose glyph differs, the pages grouped by identical glyph.
    std::vector<std::string> lines;
    std::string done; // what was found or written
};

// Every height's characters compared across the code pages of `input` that hold them (by the
// pack rule of formats/pack_characters.h); with `picture`, a PNG of each differing character's
// glyphs side by side at `scale`, labelled with their code pages, replaced as outputs are.
PackReport checkPack(const std::string& input, const std::string& picture, int scale,
                     const ConvertFiles& files);

// Every character takes the glyph that code page `codepage` has for it, in every page of
// `input` that holds it; a character that page lacks, or a height it lacks, takes the glyph
// most of the pages holding it draw (of two as many, the one of the page first in the file).
// The set is written to `output` as a FONT file, as the editor saves one.
PackReport unifyPack(uint16_t codepage, const std::string& input, const std::string& output,
                     const ConvertFiles& files);
