// Conversions per second of EGA.CPI, every code page at height 16, to PSF 2 and back: the
// loader reads the file, each code page becomes a PSF 2 with its Unicode table, each PSF is
// read and put on its code page again, and the writer makes the FONT file's bytes (no disk
// write, so the figure is the conversion's own).
// usage: formats_bench [benchmark options] [EGA.CPI]; without a file, the one in tests/fixtures.
#include <benchmark/benchmark.h>

#include "fileio/code_page_font.h"
#include "fileio/held_fonts.h"
#include "fileio/loader.h"
#include "fileio/psf.h"
#include "fileio/writer.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr int height = 16;
std::string egaPath = std::string(VORLA_FIXTURES) + "/EGA.CPI";

bool loadEga() {
    const std::string& path = egaPath;
    std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
    return std::filesystem::exists(path) && loadFontFile() == 0;
}

void EgaCpiToPsf2AndBack(benchmark::State& state) {
    clearFontSet();
    if (!loadEga()) {
        state.SkipWithError("EGA.CPI not found or not loaded");
        return;
    }
    freeFontSet(freeEverything, 0, 0);
    std::size_t psfBytes = 0, cpiBytes = 0;
    long codePages = 0;
    for (auto _ : state) {
        loadEga();
        const std::vector<CodePageFonts> held = heldCodePages();
        freeFontSet(freeEverything, 0, 0);
        std::vector<CodePageFonts> back;
        psfBytes = 0;
        for (const CodePageFonts& page : held)
            for (const BitmapFont& font : page.fonts) {
                if (font.height != height) continue;
                const Bytes psf = writePsf2(withCodePageTable(font, page.codepage));
                psfBytes += psf.size();
                BitmapFont read;
                FontError error;
                if (!readPsf(psf, read, error)) state.SkipWithError("a PSF did not read back");
                int missing = 0;
                back.push_back({page.codepage, {placeOnCodePage(read, page.codepage, missing)}});
            }
        holdCodePages(back);
        const std::vector<uint8_t> cpi = fontFileBytes();
        freeFontSet(freeEverything, 0, 0);
        cpiBytes = cpi.size();
        codePages += long(back.size());
        benchmark::DoNotOptimize(cpi.data());
    }
    state.SetItemsProcessed(codePages); // code pages per second; iterations are whole files
    state.counters["psf_bytes"] = double(psfBytes);
    state.counters["cpi_bytes"] = double(cpiBytes);
}
BENCHMARK(EgaCpiToPsf2AndBack)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) egaPath = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
