// The relief shading's row kernel: one 4320-pixel row, and every row of a 4320 x 2160 map
// as a drawing pass would shade them, over the smooth synthetic terrain of the other
// benchmarks (the kernel has no branches on the data, so any terrain costs the same).
// items_per_second counts shaded pixels.

#include "bench_terrain.h"
#include "elevation_colour.h"
#include "elevation_file.h"
#include "map_request.h"
#include "map_sampling.h"
#include "relief_shading.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace quorvel {
namespace {

constexpr std::size_t Width = 4320;

// The heights of every row of a 4320 x 2160 map, by picture column, as the pass samples
// them: cell x of record y + 1 (the 4320 map samples every cell of every record it draws).
struct MapHeights {
    std::vector<SampledRow> rows;
    std::vector<std::int16_t> heights;

    MapHeights() {
        MapSettings settings;
        settings.SampleStep = 1.0f;
        rows = sampledRows(settings);
        heights.resize(rows.size() * Width);
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < Width; ++x)
                heights[y * Width + x] = bench::terrainHeight(rows[y].record, static_cast<int>(x));
    }
    std::span<const std::int16_t> row(std::size_t y) const { return std::span(heights).subspan(y * Width, Width); }
};

const MapHeights& mapHeights() {
    static const MapHeights map;
    return map;
}

ReliefRow reliefRowOf(const MapHeights& map, std::size_t y) {
    const PassRowNeighbours around = passRowNeighbours(etopo5Shape(WideRowLayout), map.rows, y);
    return {map.row(around.above), map.row(y), map.row(around.below), around.recordSpan, 1.0f, around.latitude,
            metresPerCellOf(etopo5Shape(WideRowLayout))};
}

void BM_ShadeRow4320(benchmark::State& state) {
    const MapHeights& map = mapHeights();
    const ColourTable table(7, WideRowLayout);
    const ReliefRow row = reliefRowOf(map, 700);
    std::vector<std::uint32_t> plain(Width), colours(Width);
    for (std::size_t x = 0; x < Width; ++x) plain[x] = table[row.row[x]];
    ReliefShading shading(1.0f);
    for (auto _ : state) {
        colours = plain;
        shading.shadeRow(row, colours);
        benchmark::DoNotOptimize(colours.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Width));
}
BENCHMARK(BM_ShadeRow4320);

// What shading adds to a whole 4320 x 2160 pass: each row's colours looked up into a row
// buffer (which the pass does anyway) and shaded there.
void BM_ShadeMap4320(benchmark::State& state) {
    const MapHeights& map = mapHeights();
    const ColourTable table(7, WideRowLayout);
    std::vector<std::uint32_t> colours(Width);
    ReliefShading shading(1.0f);
    const bool shade = state.range(0) != 0;
    for (auto _ : state) {
        for (std::size_t y = 0; y < map.rows.size(); ++y) {
            const ReliefRow row = reliefRowOf(map, y);
            for (std::size_t x = 0; x < Width; ++x) colours[x] = table[row.row[x]];
            if (shade) shading.shadeRow(row, colours);
            benchmark::DoNotOptimize(colours.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(map.rows.size() * Width));
}
BENCHMARK(BM_ShadeMap4320)->ArgName("shaded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Gathering one record's heights at the sampled cells, which a shading pass does once per
// row for the row ahead.
void BM_HeightsAtCells4320(benchmark::State& state) {
    MapSettings settings;
    settings.FileLayout = static_cast<std::int16_t>(state.range(0));
    settings.Grid = etopo5Shape(settings.FileLayout);
    settings.ColumnLimit = columnLimitFor(settings.Grid);
    settings.SampleStep = sampleStepFor(settings.ColumnLimit, static_cast<std::int16_t>(Width));
    const std::vector<std::int16_t> cells = sampledCells(settings);
    const bool dat = settings.FileLayout == DatRowLayout;
    RowBuffer buffers;
    for (int i = 0; i < settings.Grid.recordValues; ++i)
        buffers.values.push_back(dat ? SwapBytes16(bench::terrainHeight(700, i)) : bench::terrainHeight(700, i % 4320));
    std::vector<std::int16_t> heights(Width);
    for (auto _ : state) {
        heightsAtCells(buffers, settings.FileLayout, cells, heights);
        benchmark::DoNotOptimize(heights.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Width));
}
BENCHMARK(BM_HeightsAtCells4320)->ArgName("dat")->Arg(0)->Arg(1);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
