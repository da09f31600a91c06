// Conversions per second of EGA.CPI, every code page at height 16, to PSF 2 and back: the
// loader reads the file, each code page becomes a PSF 2 with its Unicode table, each PSF is
// read and put on its code page again, and the writer makes the FONT file's bytes (no disk
// write, so the figure is the conversion's own). Beside it, measured right after for as many
// rounds, its floor: the file read into memory and every byte the conversion makes (the PSF
// files and the FONT file) copied once. Counters: floor_us, x_floor (the conversion's time
// over the floor's), psf_bytes, cpi_bytes.
// usage: formats_bench [benchmark options] [EGA.CPI]; without a file, the one in tests/fixtures.
// Min and median: --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "min_statistic.h"

#include "fileio/loader.h"
#include "fileio/writer.h"
#include "formats/code_page_font.h"
#include "formats/held_fonts.h"
#include "formats/psf.h"
#include "model/document.h"
#include "model/shared.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr int height = 16;
std::string egaPath = std::string(VORLA_FIXTURES) + "/EGA.CPI";

bool loadEga() {
    const std::string& path = egaPath;
    std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
    return std::filesystem::exists(path) && loadFontFile() == 0;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Seconds per round of the least any conversion of the file does: read it, and write each
// byte it makes once.
double floorTime(const std::vector<Bytes>& made, benchmark::IterationCount rounds) {
    std::size_t size = 0;
    for (const Bytes& b : made)
        size += b.size();
    std::vector<uint8_t> input(std::filesystem::file_size(egaPath)), output(size);
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount r = 0; r < rounds; r++) {
        FILE* f = std::fopen(egaPath.c_str(), "rb");
        if (!f || std::fread(input.data(), 1, input.size(), f) != input.size()) std::abort();
        std::fclose(f);
        uint8_t* to = output.data();
        for (const Bytes& b : made)
            to = std::copy(b.begin(), b.end(), to);
        benchmark::DoNotOptimize(input.data());
        benchmark::DoNotOptimize(output.data());
    }
    return seconds(std::chrono::steady_clock::now() - start) / double(rounds);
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
    std::vector<Bytes> made; // what one round makes, for the floor to copy
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const bool keep = made.empty();
        loadEga();
        const std::vector<CodePageFonts> held = codePagesOf(fontSet);
        freeFontSet(freeEverything, 0, 0);
        std::vector<CodePageFonts> back;
        psfBytes = 0;
        for (const CodePageFonts& page : held)
            for (const BitmapFont& font : page.fonts) {
                if (font.height != height) continue;
                const Bytes psf = writePsf2(withCodePageTable(font, page.codepage));
                psfBytes += psf.size();
                if (keep) made.push_back(psf);
                BitmapFont read;
                FontError error;
                if (!readPsf(psf, read, error)) state.SkipWithError("a PSF did not read back");
                int missing = 0;
                back.push_back({page.codepage, {placeOnCodePage(read, page.codepage, missing)}});
            }
        std::vector<uint8_t> cpi;
        {
            OwnedFontSet set;
            buildCodePages(back, *set);
            cpi = fontFileBytes(*set, Trailer::with);
        }
        cpiBytes = cpi.size();
        codePages += long(back.size());
        benchmark::DoNotOptimize(cpi.data());
        if (keep) made.emplace_back(cpi.begin(), cpi.end());
    }
    const double own =
        seconds(std::chrono::steady_clock::now() - start) / double(state.iterations());
    const double floor = floorTime(made, state.iterations());
    state.SetItemsProcessed(codePages); // code pages per second; iterations are whole files
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = own / floor;
    state.counters["psf_bytes"] = double(psfBytes);
    state.counters["cpi_bytes"] = double(cpiBytes);
}
BENCHMARK(EgaCpiToPsf2AndBack)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", bench::minimum);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) egaPath = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
