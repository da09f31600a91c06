// Any bytes as a font file: a refusal must leave the font set empty with nothing leaked, and a
// file that loads must write, read back and write again to the same bytes.
#include "formats/font_file.h"
#include "model/alloc.h"
#include "model/fontset.h"

#include <cstdio>
#include <cstdlib>

namespace {

// No converter runs while fuzzing: a compressed input is one the converter cannot handle.
bool noConverter(Bytes&) { return false; }

bool empty() {
    if (fontSet.ffh || fontSet.fih) return false;
    for (int i = 0; i < maxCodepages; i++) {
        if (fontSet.cpeh[i] || fontSet.cpih[i] || fontSet.sfb8[i] || fontSet.sfb14[i] ||
            fontSet.sfb16[i] || fontSet.has8[i] || fontSet.has14[i] || fontSet.has16[i])
            return false;
        for (int s = 0; s < maxFonts; s++)
            if (fontSet.sfh[i][s]) return false;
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    clearFontSet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FontFileRead read = readFontFileBytes({data, size}, noConverter);
    const Result& r = read.result;
    if (r.code != 0) {
        check(r.code >= 101 && r.code <= 118, "result outside 101..118", r);
        check(!r.text.empty() && r.text.back() == '\n', "a refusal without its line", r);
        check(empty(), "refusal left something behind", r);
        return 0;
    }
    const Bytes first = fontFileBytes();
    check(!first.empty(), "a loaded font set did not write");
    freeFontSet(freeEverything, 0, 0);
    check(empty(), "freeEverything left something behind");
    const FontFileRead again = readFontFileBytes(first, noConverter);
    check(again.result.code == 0 && again.missingBytes == 0, "a written file did not read",
          again.result);
    check(fontFileBytes() == first, "writing again changed the bytes");
    freeFontSet(freeEverything, 0, 0);
    check(empty(), "freeEverything left something behind");
    return 0;
}
