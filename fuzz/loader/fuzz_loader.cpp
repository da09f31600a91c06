// Any bytes as a font file: a refusal must give an empty set with nothing leaked, and a file
// that loads must write, read back and write again to the same bytes, and leave nothing behind.
#include "formats/font_file.h"
#include "model/alloc.h"
#include "model/fontset.h"

#include <cstdio>
#include <cstdlib>

namespace {

// No converter runs while fuzzing: a compressed input is one the converter cannot handle.
bool noConverter(Bytes&) { return false; }

// Nothing of a set, and no block anywhere.
bool empty(const FontSet& set) {
    if (set.ffh || set.fih) return false;
    for (int i = 0; i < maxCodepages; i++) {
        if (set.cpeh[i] || set.cpih[i] || set.sfb8[i] || set.sfb14[i] || set.sfb16[i] ||
            set.has8[i] || set.has14[i] || set.has16[i])
            return false;
        for (int s = 0; s < maxFonts; s++)
            if (set.sfh[i][s]) return false;
    }
    return liveAllocations() == 0;
}

void check(bool ok, const char* what, const Result& result = {}) {
    if (!ok) {
        std::fprintf(stderr, "loader fuzz: %s (%s)\n", what, numberedText(result, "OK").c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes first;
    {
        const FontFileRead read = readFontFileBytes({data, size}, noConverter);
        const Result& r = read.result;
        if (r.code != 0) {
            check(r.code >= 101 && r.code <= 118, "result outside 101..118", r);
            check(!r.text.empty() && r.text.back() == '\n', "a refusal without its line", r);
            check(empty(*read.set), "refusal left something behind", r);
            return 0;
        }
        first = fontFileBytes(*read.set, Trailer::with);
        check(!first.empty(), "a loaded font set did not write");
    }
    check(liveAllocations() == 0, "a set that went left blocks behind");
    {
        const FontFileRead again = readFontFileBytes(first, noConverter);
        check(again.result.code == 0 && again.missingBytes == 0, "a written file did not read",
              again.result);
        check(fontFileBytes(*again.set, Trailer::with) == first, "writing again changed the bytes");
    }
    check(liveAllocations() == 0, "a set that went left blocks behind");
    return 0;
}
