// RenderMap on the in-memory surface for the six map sizes, plain and with the relief
// shaded, over a full-size elevation file written at start-up. Reported per sample:
// items_per_second counts plotted samples.

#include "bench_terrain.h"
#include "elevation_file.h"
#include "image_surface.h"
#include "map_settings.h"
#include "map_request.h"
#include "render_map.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// Set by main before the benchmarks run, since settingsFor reads it for each of them.
std::filesystem::path benchFile;

std::filesystem::path writeWideFile() {
    // mkdtemp overwrites the XXXXXX in place, so the string must be mutable and holds the real
    // folder name afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a temporary folder");
    const auto path = std::filesystem::path(folder) / "etopo5.raw";
    bench::writeTerrain(path);
    return path;
}

// Counts the samples of one pass, which the pass itself does not report.
class CountingSurface final : public ImageSurface {
public:
    using ImageSurface::ImageSurface;
    // Counts, then forwards, so the picture is still drawn. The extra work is why this surface
    // serves only the untimed pass.
    void PlotPoint(float x, float y, std::uint32_t colour) override {
        ++plots;
        ImageSurface::PlotPoint(x, y, colour);
    }
    std::int64_t plots = 0;
};

// The qualified call is needed: this function hides the outer settingsFor from unqualified lookup.
MapSettings settingsFor(std::int16_t width) { return quorvel::settingsFor({benchFile, sizeEntryOfWidth(width), 1, 7}); }

void BM_RenderMap(benchmark::State& state) {
    const auto width = static_cast<std::int16_t>(state.range(0));
    MapSettings settings = settingsFor(width);
    settings.ShadedRelief = state.range(1) != 0;
    // One untimed pass counts the samples and brings out read errors before any timing starts.
    CountingSurface counter(width, width / 2);
    MapRenderer(settings, counter).RenderMap();
    if (!counter.errors().empty()) {
        state.SkipWithError(counter.errors().front().c_str());
        return;
    }

    ImageSurface surface(width, width / 2);
    // Renderer and surface are built once, outside the loop, so their set-up is not timed.
    MapRenderer renderer(settings, surface);
    for (auto _ : state) {
        renderer.RenderMap();
        benchmark::DoNotOptimize(surface.argbData());
    }
    // Each timed pass uses the counted pass's settings, so the total is its count times the
    // iterations: 1000 plots over 5 iterations give 5000 items.
    state.SetItemsProcessed(counter.plots * state.iterations());
    state.counters["samples"] = static_cast<double>(counter.plots);
}

BENCHMARK(BM_RenderMap)
    ->ArgNames({"width", "shaded"})
    ->ArgsProduct({{640, 800, 1024, 1200, 1600, 4320}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

// Flags are checked before the elevation file is written, so a mistyped one exits without leaving
// a temporary folder behind.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    quorvel::benchFile = quorvel::writeWideFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The file sits alone in its own temporary folder, so removing the parent clears both.
    std::filesystem::remove_all(quorvel::benchFile.parent_path());
    return 0;
}
