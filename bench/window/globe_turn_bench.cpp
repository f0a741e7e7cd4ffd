// Turning the globe by a drag: a pointer move to the new picture. In the window (its
// 1024 x 512 map, the globe a disc 512 pixels across), a move of the pointer over the
// picture turns the globe and draws it, timed from the move to the last row and its
// repaint; and the pass alone for the 1080 x 1080 shaded globe turned by one degree, as a
// drag turns it, on the in-memory surface. Runs on Qt's offscreen platform unless told
// otherwise.
//
//   globe_turn_bench [--benchmark_...] ETOPO5_FILE

#include "image_surface.h"
#include "map_request.h"
#include "map_settings.h"
#include "map_window.h"
#include "render_map.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>

namespace quorvel {
namespace {

std::filesystem::path gridPath;

void BM_WindowGlobeDragStep(benchmark::State& state) {
    MapSettings settings;
    MapWindow window(settings);
    if (!window.startUp(gridPath)) {
        state.SkipWithError("the window did not start on the grid");
        return;
    }
    window.resize(1400, 900);
    window.show();
    QCoreApplication::processEvents();
    window.findChild<QAction*>("m_projection(4)")->trigger();  // the globe
    window.findChild<QAction*>("m_drawmap")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::processEvents();
    QWidget* picture = window.findChild<QWidget*>("dmap");
    if (!picture || settings.Projection != WorldProjection::Orthographic) {
        state.SkipWithError("no globe drawn");
        return;
    }
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(512, 256));
    int x = 512, step = 4;
    const double before = settings.CentreLongitude;
    for (auto _ : state) {
        x += step;
        if (x > 600 || x < 420) step = -step;
        QTest::mouseMove(picture, QPoint(x, 256));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(x, 256));
    if (settings.CentreLongitude == before) state.SkipWithError("the drag did not turn the globe");
}
BENCHMARK(BM_WindowGlobeDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PassGlobeTurn1080(benchmark::State& state) {
    MapRequest request{gridPath};
    request.projection = WorldProjection::Orthographic;
    request.shadedRelief = state.range(0) != 0;
    request.colourScheme = 5;
    request.width = 1080;
    request.height = 1080;
    request.centreLongitude = 10.0;
    request.centreLatitude = 30.0;
    MapSettings settings = settingsFor(request);
    ImageSurface surface(1080, 1080);
    MapRenderer renderer(settings, surface);
    renderer.RenderMap();
    for (auto _ : state) {
        settings.CentreLongitude = settings.CentreLongitude >= 179.0 ? -179.0 : settings.CentreLongitude + 1.0;
        renderer.RenderMap();
    }
    if (!surface.errors().empty()) state.SkipWithError(surface.errors().front().c_str());
}
BENCHMARK(BM_PassGlobeTurn1080)->ArgName("shaded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: globe_turn_bench [--benchmark_...] ETOPO5_FILE\n";
        return 2;
    }
    QApplication app(argc, argv);
    quorvel::gridPath = std::filesystem::absolute(argv[1]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
