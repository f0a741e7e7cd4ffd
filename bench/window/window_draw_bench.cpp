// The 4320x2160 map drawn in the window (its per-row events, progress caption and
// repaints included) and on the in-memory surface, plain and with the relief shaded,
// over the same elevation file: the one named on the command line (say
// data/etopo5.raw), or a full-size file of made-up terrain written at start-up. Runs on
// Qt's offscreen platform unless told otherwise.
//
//   window_draw_bench [--benchmark_...] [ELEVATION_FILE]

#include "bench_terrain.h"
#include "elevation_file.h"
#include "image_surface.h"
#include "map_request.h"
#include "map_settings.h"
#include "map_window.h"
#include "render_map.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPaintEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <vector>

namespace quorvel {
namespace {

std::filesystem::path benchFolder;

// A folder holding only the elevation file, as the program is started in.
void prepareFolder(const char* source) {
    std::string folder = (std::filesystem::temp_directory_path() / "quorvel-window-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a temporary folder");
    benchFolder = folder;
    const auto file = benchFolder / "etopo5.raw";
    if (source)
        std::filesystem::create_symlink(std::filesystem::absolute(source), file);
    else
        bench::writeTerrain(file);
}

// Paints of the picture (and the rows they cover) and of the progress caption's bar.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* picture, QWidget* caption) : picture_(picture), caption_(caption) {
        picture->installEventFilter(this);
        caption->installEventFilter(this);
    }
    double picturePaints = 0, pictureRows = 0, captionPaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        if (watched == picture_) {
            ++picturePaints;
            pictureRows += static_cast<QPaintEvent*>(event)->rect().height();
        } else if (watched == caption_) {
            ++captionPaints;
        }
        return false;
    }

private:
    QObject* picture_;
    QObject* caption_;
};

void BM_WindowDraw4320(benchmark::State& state) {
    std::filesystem::current_path(benchFolder);
    MapSettings settings;
    MapWindow window(settings);
    if (!window.startUp()) {
        state.SkipWithError("no elevation file");
        return;
    }
    window.showMaximized();
    QCoreApplication::processEvents();
    window.findChild<QAction*>("m_scalepct(5)")->trigger();
    if (state.range(0) != 0) {
        // Shaded Relief draws once as it is turned on, before the timing.
        window.findChild<QAction*>("m_shade")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    auto* draw = window.findChild<QAction*>("m_drawmap");
    auto* progress = window.findChild<QAction*>("prcent");
    QCoreApplication::processEvents();
    PaintCounter paints(window.findChild<QWidget*>("dmap"), window.findChild<QMenuBar*>("prcentBar"));
    for (auto _ : state) {
        draw->trigger();
        // The command starts once the event that triggered it is done, and ends with
        // the last row drawn and its repaint scheduled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        // The last repaint itself.
        QCoreApplication::processEvents();
    }
    if (progress->text() != " 100% completed") state.SkipWithError("the drawing did not finish");
    state.SetItemsProcessed(state.iterations() * 4320 * 2159);
    state.counters["picture_paints"] = benchmark::Counter(paints.picturePaints, benchmark::Counter::kAvgIterations);
    state.counters["painted_rows"] = benchmark::Counter(paints.pictureRows, benchmark::Counter::kAvgIterations);
    state.counters["caption_paints"] = benchmark::Counter(paints.captionPaints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowDraw4320)->ArgName("shaded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InMemoryDraw4320(benchmark::State& state) {
    MapSettings s = settingsFor({benchFolder / "etopo5.raw", sizeEntryOfWidth(4320)});
    s.ShadedRelief = state.range(0) != 0;
    ImageSurface surface(4320, 2160);
    MapRenderer renderer(s, surface);
    for (auto _ : state) renderer.RenderMap();
    if (!surface.errors().empty()) state.SkipWithError(surface.errors().front().c_str());
    state.SetItemsProcessed(state.iterations() * 4320 * 2159);
}
BENCHMARK(BM_InMemoryDraw4320)->ArgName("shaded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (argc > 2) {
        std::cerr << "usage: window_draw_bench [--benchmark_...] [ELEVATION_FILE]\n";
        return 2;
    }
    QApplication app(argc, argv);
    quorvel::prepareFolder(argc == 2 ? argv[1] : nullptr);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(quorvel::benchFolder);
    return 0;
}
