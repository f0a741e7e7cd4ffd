// The projected world maps at 4320 x 2160: what PROJ costs (the fit and one inverse each
// for a row's latitude and scale), the cells of every row, the graticule, and a drawing
// of the whole map as the pass will make it (a record a row, a cell a pixel, the colour
// table) beside the plate carree pass on the same surface and file.

#include "bench_terrain.h"
#include "elevation_colour.h"
#include "elevation_file.h"
#include "image_surface.h"
#include "map_request.h"
#include "render_map_impl.h"
#include "world_projection.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr int Width = 4320, Height = 2160;
std::filesystem::path benchFile;

MapProjection mapOf(const benchmark::State& state) {
    return {static_cast<WorldProjection>(state.range(0)), static_cast<double>(state.range(1))};
}

void BM_SampleWorld(benchmark::State& state) {
    const MapProjection map = mapOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(sampleWorld(map, Width, Height, etopo5Shape(WideRowLayout)));
    state.SetLabel(infoOf(map.projection).name);
}

void BM_RowCells(benchmark::State& state) {
    const MapProjection map = mapOf(state);
    const ProjectedSampling sampling = sampleWorld(map, Width, Height, etopo5Shape(WideRowLayout));
    std::vector<std::int16_t> cells(Width);
    for (auto _ : state)
        for (int y = 0; y < Height; ++y) {
            sampling.fillRowCells(y, cells);
            benchmark::DoNotOptimize(cells.data());
        }
    state.SetItemsProcessed(state.iterations() * Width * Height);
    state.SetLabel(infoOf(map.projection).name);
}

void BM_Graticule(benchmark::State& state) {
    const MapProjection map = mapOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(worldGraticule(map, Width, Height, 10));
    state.SetLabel(infoOf(map.projection).name);
}

// A surface the compiler knows the type of, as quorvel-render's is: plots are direct.
class FinalImageSurface final : public ImageSurface {
public:
    using ImageSurface::ImageSurface;
};

// The whole projected map as the drawing pass will draw it, with a record read for each
// row inside the world and every pixel plotted, the back colour outside.
void drawProjected(const MapProjection& map, FinalImageSurface& surface, const ColourTable& table) {
    const ProjectedSampling sampling = sampleWorld(map, Width, Height, etopo5Shape(WideRowLayout));
    RecordFile file;
    file.open(benchFile, recordLengthFor(etopo5Shape(WideRowLayout)));
    RowBuffer buffer;
    std::vector<std::int16_t> cells(Width);
    for (int y = 0; y < Height; ++y) {
        const ProjectedRow& row = sampling.rows()[static_cast<std::size_t>(y)];
        if (row.record) readRow(file, etopo5Shape(WideRowLayout), row.record, buffer);
        sampling.fillRowCells(y, cells);
        const float py = static_cast<float>(y);
        for (int x = 0; x < Width; ++x) {
            const std::int16_t cell = cells[static_cast<std::size_t>(x)];
            surface.PlotPoint(static_cast<float>(x), py,
                              cell == OutsideWorld ? PictureBackColour : table[buffer.values[static_cast<std::size_t>(cell)]]);
        }
    }
}

void BM_DrawProjected(benchmark::State& state) {
    const MapProjection map = mapOf(state);
    FinalImageSurface surface(Width, Height);
    const ColourTable table(7, WideRowLayout);
    for (auto _ : state) {
        drawProjected(map, surface, table);
        benchmark::DoNotOptimize(surface.argbData());
    }
    state.SetLabel(infoOf(map.projection).name);
}

// The plate carree pass on the same kind of surface, for the ratio.
void BM_DrawPlateCarree(benchmark::State& state) {
    MapSettings settings = settingsFor({benchFile, sizeEntryOfWidth(Width), 1, 7});
    FinalImageSurface surface(Width, Height);
    BasicMapRenderer<FinalImageSurface> renderer(settings, surface);
    for (auto _ : state) {
        renderer.RenderMap();
        benchmark::DoNotOptimize(surface.argbData());
    }
    if (!surface.errors().empty()) state.SkipWithError(surface.errors().front().c_str());
}

constexpr int Robinson = static_cast<int>(WorldProjection::Robinson);
constexpr int Mollweide = static_cast<int>(WorldProjection::Mollweide);
constexpr int EqualEarth = static_cast<int>(WorldProjection::EqualEarth);

#define QUORVEL_PROJECTIONS(bench)                                                                               \
    BENCHMARK(bench)->ArgNames({"projection", "centre"})->Args({Robinson, 0})->Args({Mollweide, 0})->Args(     \
        {EqualEarth, 0})->Args({Robinson, -75})->Unit(benchmark::kMillisecond)

QUORVEL_PROJECTIONS(BM_SampleWorld);
// The maps whose parallels curve, a PROJ inverse a pixel (4320 x 2160 is more than the
// positions kept from one map to the next, so each iteration works them out).
BENCHMARK(BM_SampleWorld)
    ->ArgNames({"projection", "centre"})
    ->Args({static_cast<int>(WorldProjection::WinkelTripel), 0})
    ->Args({static_cast<int>(WorldProjection::Hammer), 0})
    ->Args({static_cast<int>(WorldProjection::Orthographic), 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
QUORVEL_PROJECTIONS(BM_RowCells);
QUORVEL_PROJECTIONS(BM_Graticule);
QUORVEL_PROJECTIONS(BM_DrawProjected);
BENCHMARK(BM_DrawPlateCarree)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string folder = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a temporary folder");
    quorvel::benchFile = std::filesystem::path(folder) / "etopo5.raw";
    quorvel::bench::writeTerrain(quorvel::benchFile);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
