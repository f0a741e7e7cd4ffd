// The parts of colouring a map by a colour-table file, each on its own: reading and
// checking the file, a GMT table's 65,536 colours, gdaldem text's by gdaldem's rule (and
// through GDAL once GDAL is loaded, for comparison), and the read of the whole elevation
// file for its extremes.
//
//     colour_table_bench [ELEVATION_FILE]     (the extremes' read is skipped without one)

#include "colour_table_file.h"
#include "elevation_file.h"
#include "elevation_range.h"
#include "gdaldem_colours.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

namespace quorvel {
namespace {

std::filesystem::path elevationFile;
constexpr HeightRange RealGrid{-10376, 7833};

void BM_ReadGdaldemText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ColourTableFile::read(QUORVEL_BENCH_TABLE));
}
BENCHMARK(BM_ReadGdaldemText)->Unit(benchmark::kMicrosecond);

void BM_GmtColours(benchmark::State& state, const char* table) {
    const ColourTableFile file = ColourTableFile::read(table);
    for (auto _ : state) benchmark::DoNotOptimize(file.gmtColours(RealGrid));
}
BENCHMARK_CAPTURE(BM_GmtColours, etopo1, "/usr/share/gmt/cpt/gmt/etopo1.cpt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GmtColours, topo_hsv, "/usr/share/gmt/cpt/gmt/topo.cpt")->Unit(benchmark::kMillisecond);

void BM_GdaldemColours(benchmark::State& state) {
    const ColourTableFile file = ColourTableFile::read(QUORVEL_BENCH_TABLE);
    for (auto _ : state) benchmark::DoNotOptimize(file.gdaldemColours(RealGrid));
}
BENCHMARK(BM_GdaldemColours)->Unit(benchmark::kMillisecond);

void BM_GdaldemColoursLoaded(benchmark::State& state) {
    const ColourTableFile file = ColourTableFile::read(QUORVEL_BENCH_TABLE);
    for (auto _ : state)
        benchmark::DoNotOptimize(gdaldemHeightColours(file.text(), RealGrid.lowest, RealGrid.highest));
}
BENCHMARK(BM_GdaldemColoursLoaded)->Unit(benchmark::kMillisecond);

void BM_ElevationHeightRange(benchmark::State& state) {
    if (elevationFile.empty()) {
        state.SkipWithError("no elevation file given");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(elevationHeightRange(elevationFile, WideRowLayout));
}
BENCHMARK(BM_ElevationHeightRange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) quorvel::elevationFile = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
