// A zoom step of the 1600-wide map in the window, over a grid GDAL reads (say the
// prepared 15-arc-second grid): Zoom In from so many steps deep (0: the whole world),
// from the command to the last row and its repaint, and Zoom Out back to that depth.
// Beside them, the same regions drawn by the pass alone on the in-memory surface, with
// the settings the window holds after the step. A step is timed with GDAL's block cache
// emptied before it (cold: the tiles of a region not seen yet are decoded) or holding
// what the steps before left in it (warm: zooming back and forth). Runs on Qt's offscreen platform unless
// told otherwise.
//
//   window_zoom_bench [--benchmark_...] GRID

#include "image_surface.h"
#include "map_settings.h"
#include "map_view.h"
#include "map_window.h"
#include "render_map.h"

#include <QAction>
#include <QApplication>

#include <benchmark/benchmark.h>
#include <gdal.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace quorvel {
namespace {

std::filesystem::path gridPath;

// The window at 1600 wide over the grid, its first map drawn.
struct ZoomWindow {
    MapSettings settings;
    MapWindow window{settings};
    QAction* zoomIn = nullptr;
    QAction* zoomOut = nullptr;

    bool open() {
        if (!window.startUp(gridPath)) return false;
        // Large enough to show the whole map, so that a step without the pointer on the
        // map zooms about its middle and the regions stay where they were.
        window.resize(2200, 1500);
        window.show();
        QCoreApplication::processEvents();
        window.findChild<QAction*>("m_scalepct(4)")->trigger();
        settle();
        zoomIn = window.findChild<QAction*>("m_zoomin");
        zoomOut = window.findChild<QAction*>("m_zoomout");
        return zoomIn && zoomOut && settings.MapWidth == 1600;
    }
    // The command runs once the event that triggered it is done and ends with the last
    // row drawn and its repaint scheduled; then the repaint itself.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::processEvents();
    }
    void step(QAction* command) {
        command->trigger();
        settle();
    }
    double span() const { return settings.Region ? settings.Region->longitudeSpan() : 360.0; }
};

void zoomBench(benchmark::State& state, bool in) {
    ZoomWindow zoom;
    if (!zoom.open()) {
        state.SkipWithError("the window did not open the grid at 1600 wide");
        return;
    }
    const int depth = static_cast<int>(state.range(0));
    const bool cold = state.range(1) != 0;
    const GIntBig cacheBytes = GDALGetCacheMax64();
    for (int i = 0; i < depth; ++i) zoom.step(zoom.zoomIn);
    // Zoom Out is timed from one step deeper, back to the depth.
    if (!in) zoom.step(zoom.zoomIn);
    const double before = zoom.span();
    double after = before;
    for (auto _ : state) {
        zoom.step(in ? zoom.zoomIn : zoom.zoomOut);
        state.PauseTiming();
        after = zoom.span();
        zoom.step(in ? zoom.zoomOut : zoom.zoomIn);
        if (cold) {
            // Shrinking the cache to nothing drops every block it holds.
            GDALSetCacheMax64(0);
            GDALSetCacheMax64(cacheBytes);
        }
        state.ResumeTiming();
    }
    // Each timed step must have halved (or doubled) the region, not been refused.
    if (std::abs(after * (in ? 2 : 0.5) - before) > 1e-9 * before) state.SkipWithError("the zoom step did not draw");
    state.counters["degrees_wide"] = after;
    state.counters["rows"] = mapHeightFor(zoom.settings);
}

void BM_WindowZoomIn1600(benchmark::State& state) { zoomBench(state, true); }
void BM_WindowZoomOut1600(benchmark::State& state) { zoomBench(state, false); }
BENCHMARK(BM_WindowZoomIn1600)
    ->ArgNames({"from_depth", "cold"})
    ->ArgsProduct({{0, 1, 3, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WindowZoomOut1600)
    ->ArgNames({"to_depth", "cold"})
    ->ArgsProduct({{0, 1, 3, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The pass alone over the region the window shows after so many zoom steps in.
void BM_InMemoryZoomed1600(benchmark::State& state) {
    ZoomWindow zoom;
    if (!zoom.open()) {
        state.SkipWithError("the window did not open the grid at 1600 wide");
        return;
    }
    for (int i = 0; i < state.range(0); ++i) zoom.step(zoom.zoomIn);
    MapSettings s = zoom.settings;
    ImageSurface surface(s.MapWidth, mapHeightFor(s));
    MapRenderer renderer(s, surface);
    for (auto _ : state) renderer.RenderMap();
    if (!surface.errors().empty()) state.SkipWithError(surface.errors().front().c_str());
    state.counters["degrees_wide"] = zoom.span();
    state.counters["rows"] = mapHeightFor(s);
}
BENCHMARK(BM_InMemoryZoomed1600)->ArgName("depth")->Arg(1)->Arg(2)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: window_zoom_bench [--benchmark_...] GRID\n";
        return 2;
    }
    QApplication app(argc, argv);
    quorvel::gridPath = std::filesystem::absolute(argv[1]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
