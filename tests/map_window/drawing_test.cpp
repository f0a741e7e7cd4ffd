#include "grid_overlay.h"
#include "image_surface.h"
#include "menu_bar_rows.h"
#include "render_map.h"
#include "window_fixture.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>

#include <cmath>
#include <cstring>

namespace quorvel::test {
namespace {

// What the headless renderer makes of the same settings: the drawing pass on a picture
// in memory.
ImageSurface referenceMap(const MapSettings& windowSettings, bool draw,
                          std::initializer_list<std::int16_t> grids) {
    MapSettings s = windowSettings;
    ImageSurface surface(s.MapWidth, s.MapWidth / 2);
    if (draw) MapRenderer(s, surface).RenderMap();
    for (std::int16_t g : grids) layGrid(s, surface, g);
    return surface;
}

// Index of the first pixel where the two differ, or -1.
long firstDifference(const QImage& image, const ImageSurface& reference) {
    if (image.width() != reference.width() || image.height() != reference.height()) return 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        const std::uint32_t* want = reference.argbData() + static_cast<std::ptrdiff_t>(y) * reference.width();
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] | 0xFF000000u) != want[x]) return static_cast<long>(y) * image.width() + x;
    }
    return -1;
}

struct DrawCase {
    const char* file;
    int size;
    int meridian;
    int scheme;
};

class DrawingTest : public WindowTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawingTest, WindowShowsTheSameMapAsTheHeadlessRenderer) {
    const DrawCase& c = GetParam();
    startIn({c.file});
    trigger(QString("m_scalepct(%1)").arg(c.size));
    trigger(QString("m_deg(%1)").arg(c.meridian));
    trigger(QString("m_setcol(%1)").arg(c.scheme));
    ASSERT_TRUE(catcher_->boxes().empty());

    const ImageSurface reference = referenceMap(settings_, true, {});
    EXPECT_EQ(firstDifference(window_->picture(), reference), -1);
    // The widget paints the image as it stands.
    EXPECT_EQ(firstDifference(control("dmap")->grab().toImage().convertToFormat(QImage::Format_RGB32),
                              reference),
              -1);
}

INSTANTIATE_TEST_SUITE_P(Settings, DrawingTest,
                         ::testing::Values(DrawCase{"etopo5.raw", 0, 1, 7},
                                           DrawCase{"etopo5.raw", 5, 0, 5},
                                           DrawCase{"etopo5.dat", 1, 0, 8}));

TEST_F(DrawingTest, GridLiesOverWhatThePictureHoldsUntilTheNextDrawing) {
    startIn();
    trigger("m_scalepct(0)");
    // Before any map: on the back colour.
    trigger("m_grid(0)");
    EXPECT_EQ(settings_.GridDivisions, 36);
    EXPECT_EQ(firstDifference(window_->picture(), referenceMap(settings_, false, {0})), -1);

    trigger("m_drawmap");
    EXPECT_EQ(firstDifference(window_->picture(), referenceMap(settings_, true, {})), -1);
    trigger("m_grid(1)");
    trigger("m_grid(0)");
    EXPECT_EQ(settings_.GridDivisions, 36);
    EXPECT_EQ(firstDifference(window_->picture(), referenceMap(settings_, true, {1, 0})), -1);
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

// What a widget paints: the progress caption at each paint of the caption's bar, or
// just the count for the picture.
class PaintLog : public QObject {
public:
    PaintLog(QWidget* widget, const QAction* caption) : caption_(caption) { widget->installEventFilter(this); }
    int paints() const { return static_cast<int>(captions_.size()); }
    bool painted(const QString& caption) const { return captions_.contains(caption); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) captions_.push_back(caption_ ? caption_->text() : QString());
        return false;
    }

private:
    const QAction* caption_;
    QList<QString> captions_;
};

// The window holds its repaints back while a drawing runs its events; held ones still
// come, also while something run from those events (a box from the Help menu, here a
// wait of its own) keeps the pass from going on.
TEST_F(DrawingTest, TheWindowRepaintsDuringADrawingAlsoWhileThePassIsHeld) {
    startIn();
    trigger("m_scalepct(5)");
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    QAction* caption = action("prcent");
    PaintLog captionPaints(window_->menuBarRows()->barOf(caption), caption);
    PaintLog picturePaints(control("dmap"), nullptr);

    bool shownWhileHeld = false;
    duringEventRun(3, [&] {
        // Two rows drawn, the caption set for the second.
        const int paintsBefore = picturePaints.paints();
        shownWhileHeld = QTest::qWaitFor(
            [&] { return captionPaints.painted(" 0% completed") && picturePaints.paints() > paintsBefore; }, 5000);
    });
    trigger("m_drawmap");
    EXPECT_TRUE(shownWhileHeld);
    EXPECT_EQ(caption->text(), " 100% completed");
    // What the end of the drawing leaves reaches the screen without waiting.
    QCoreApplication::processEvents();
    EXPECT_TRUE(captionPaints.painted(" 100% completed"));
}

// The window's own rounding against the in-memory surface's std::nearbyint: every
// quarter pixel across and beyond both edges, halves included, and NaN.
TEST_F(DrawingTest, PlotPointTakesEachCoordinateToTheNearestPixelLikeTheInMemorySurface) {
    startIn();
    trigger("m_scalepct(0)");
    ImageSurface reference(640, 320);
    std::vector<float> positions{std::nanf(""), -1e9f, 1e9f, -0.5f, -0.50001f, 2.5f, 3.5f};
    for (float v = -2.0f; v <= 642.0f; v += 0.25f) positions.push_back(v);
    std::uint32_t colour = 1;
    for (float x : positions) {
        for (float y : {x, 10.5f, 319.4f, 319.5f, -0.4f}) {
            window_->surface().PlotPoint(x, y, colour);
            reference.PlotPoint(x, y, colour);
            colour = (colour * 1103515245u + 12345u) & 0xFFFFFFu;
        }
    }
    EXPECT_EQ(firstDifference(window_->picture(), reference), -1);
    window_->surface().PlotPoint(0.4f, 0.4f, 0x0000FFu);
    window_->surface().PlotPoint(0.6f, 0.6f, 0x00FF00u);
    EXPECT_EQ(window_->picture().pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(window_->picture().pixel(1, 1), 0xFF00FF00u);
}

}  // namespace
}  // namespace quorvel::test
