#include "elevation_pattern.h"
#include "projection_functions.h"
#include "sample_readout.h"
#include "window_fixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>
#include <QToolTip>

#include <optional>

namespace quorvel::test {
namespace {

class ReadoutTest : public WindowTest {
protected:
    // What the pointer resting on pixel (x, y) of the picture shows, if anything.
    std::optional<QString> readoutAt(int x, int y) const {
        QWidget* picture = control("dmap");
        // Qt hides a tooltip after a delay; the test hides the last one at once.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel")) w->hide();
        QHelpEvent rest(QEvent::ToolTip, QPoint(x, y), picture->mapToGlobal(QPoint(x, y)));
        QApplication::sendEvent(picture, &rest);
        if (!QToolTip::isVisible()) return std::nullopt;
        return QToolTip::text();
    }
    struct Pixel {
        int x, y;
        const char* position;  // empty: nothing shown
        int record, cell;      // of the sample whose height is shown
    };
    void expectReadouts(std::initializer_list<Pixel> pixels) const {
        for (const Pixel& p : pixels) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            const auto shown = readoutAt(p.x, p.y);
            if (!*p.position) {
                EXPECT_FALSE(shown.has_value());
                continue;
            }
            ASSERT_TRUE(shown.has_value());
            const QString expected = QString::fromUtf8(p.position) + QStringLiteral("   %1 m").arg(patternHeight(p.record, p.cell));
            EXPECT_EQ(shown->toStdString(), expected.toStdString());
        }
    }
};

// Positions and heights of the samples behind pixels of the largest map at the 180
// degree centre: the seam columns, the top row, the last drawn row and the last column;
// the same heights with the relief shaded.
TEST_F(ReadoutTest, NamesTheSampleBehindEachPixelOfTheLargestMap) {
    startIn({"etopo5.raw"});
    trigger("m_scalepct(5)");
    for (const char* drawing : {"m_drawmap", "m_shade"}) {
        SCOPED_TRACE(drawing);
        trigger(drawing);
        ASSERT_TRUE(catcher_->boxes().empty());
        ASSERT_EQ(settings_.ShadedRelief, drawing == std::string("m_shade"));
        expectReadouts({
            {0, 0, "90°00′ N  0°05′ W", 1, 2159},
            {1, 1080, "0°00′  0°00′", 1081, 2160},  // the equator and the prime meridian
            {2160, 0, "90°00′ N  179°55′ E", 1, 4319},
            {2161, 0, "90°00′ N  179°55′ W", 1, 1},
            {4319, 100, "81°40′ N  0°05′ W", 101, 2159},
            {10, 2158, "89°50′ S  0°45′ E", 2159, 2169},
            {10, 2159, "", 0, 0},  // the bottom row is never drawn
        });
    }
}

// A small map at the 0 degree centre, read with the drawing's choices even after the
// menus have changed them.
TEST_F(ReadoutTest, KeepsTheCompletedDrawingsChoices) {
    startIn({"etopo5.raw"});
    trigger("m_scalepct(0)");
    trigger("m_deg(1)");
    trigger("m_drawmap");
    trigger("m_deg(0)");
    trigger("m_scalepct(5)");
    expectReadouts({
        {1, 1, "89°25′ N  179°25′ W", 8, 7},
        {0, 160, "0°00′  180°00′", 1081, 0},
        {639, 319, "89°25′ S  179°25′ E", 2154, 4313},
        {640, 0, "", 0, 0},  // beyond what that drawing plotted
    });
}

// Where one unit of the picture is two screen pixels, the pointer can rest on the right
// or lower half of a pixel: that is still the pixel, also in the last column and row,
// not the neighbour that rounding would give.
TEST_F(ReadoutTest, NamesThePixelUnderThePointerOnAScaledScreen) {
    startIn({"etopo5.raw"});
    showWithClientSize(1024, 694);
    trigger("m_scalepct(5)");
    trigger("m_drawmap");
    QWidget* picture = control("dmap");
    QWidget* client = window_->centralWidget();
    // The pointer moves to a place on the picture: the window gets the move at its exact
    // place and hands it on to its widgets as the toolkit does. The help event that
    // follows goes to the widget under the rounded place, with that place rounded.
    auto restAt = [&](QPointF at) {
        const QPointF inWindow = at + QPointF(picture->mapTo(window_.get(), QPoint(0, 0)));
        QMouseEvent move(QEvent::MouseMove, inWindow, inWindow, inWindow + QPointF(window_->mapToGlobal(QPoint(0, 0))),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window_->windowHandle(), &move);
        const QPoint inClient = picture->mapToParent(at.toPoint());
        QWidget* under = client->childAt(inClient) ? client->childAt(inClient) : client;
        const QPoint local = under->mapFrom(client, inClient);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel")) w->hide();
        QHelpEvent rest(QEvent::ToolTip, local, under->mapToGlobal(local));
        QApplication::sendEvent(under, &rest);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string("nothing");
    };
    auto reading = [](const char* position, int record, int cell) {
        return QStringLiteral("%1   %2 m").arg(QString::fromUtf8(position)).arg(patternHeight(record, cell)).toStdString();
    };
    EXPECT_EQ(restAt({300.5, 0.5}), reading("90°00′ N  24°55′ E", 1, 2459));
    // At the bars' ends: the last column beside the vertical bar, onto which its right
    // half rounds; the last row drawn, whose lower half rounds onto the row never drawn.
    bar("Hscrbar")->triggerAction(QAbstractSlider::SliderToMaximum);
    bar("Vscrbar")->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_EQ(picture->geometry().right() + 1, bar("Vscrbar")->x());
    EXPECT_EQ(restAt({4319.5, 2000.5}), reading("76°40′ S  0°05′ W", 2001, 2159));
    EXPECT_EQ(restAt({4310.5, 2158.5}), reading("89°50′ S  0°50′ W", 2159, 2150));
    // Not the bar's own place, nor the corner's.
    EXPECT_EQ(restAt({4320.5, 2000.5}), "nothing");

    // The right half of the last column of a map the client area shows whole: the
    // rounded place lies beside the picture.
    trigger("m_scalepct(0)");
    trigger("m_drawmap");
    EXPECT_EQ(restAt({639.5, 100.5}), reading("33°45′ N  0°35′ W", 676, 2153));
    EXPECT_EQ(restAt({640.5, 100.5}), "nothing");
}

// Nothing before a drawing, during one, after one that failed, or once the file is
// gone; and never a message box.
TEST_F(ReadoutTest, ShowsNothingWithoutACompletedDrawingOrItsFile) {
    startIn({"etopo5.raw"});
    trigger("m_scalepct(0)");
    EXPECT_FALSE(readoutAt(5, 5).has_value()) << "before any drawing";

    trigger("m_drawmap");
    ASSERT_TRUE(readoutAt(5, 5).has_value()) << "after a drawing";
    std::optional<QString> during;
    duringEventRun(3, [&] { during = readoutAt(5, 5); });
    trigger("m_drawmap");
    EXPECT_FALSE(during.has_value()) << "during the next one";
    ASSERT_TRUE(readoutAt(5, 5).has_value()) << "after that";

    std::filesystem::remove(folder_ / "etopo5.raw");
    EXPECT_FALSE(readoutAt(5, 5).has_value()) << "with the file gone";
    EXPECT_TRUE(catcher_->boxes().empty());
}

TEST_F(ReadoutTest, ShowsNothingAfterAFailedDrawing) {
    startWithShortFile("etopo5.raw", 100);
    trigger("m_scalepct(0)");
    trigger("m_drawmap");
    ASSERT_EQ(catcher_->boxes().size(), 1u);
    EXPECT_FALSE(readoutAt(1, 1).has_value());
    EXPECT_EQ(catcher_->boxes().size(), 1u);
}

// A projected map reads the sample behind the pointer's pixel in that projection, and
// nothing beyond the world; after the menus have changed, still the drawn map's.
TEST_F(ReadoutTest, ReadsAProjectedMapInItsProjection) {
    startIn({"etopo5.raw"});
    trigger("m_scalepct(0)");
    trigger("m_projection(2)");  // Mollweide at 180
    trigger("m_drawmap");
    ASSERT_TRUE(catcher_->boxes().empty());
    const MapSettings drawn = settings_;
    trigger("m_projection(0)");
    trigger("m_deg(1)");
    const ProjectedSampling sampling =
        projectionFunctions().sampleWorld({WorldProjection::Mollweide, 180.0}, 640, 320, drawn.Grid);
    for (auto [x, y] : {std::pair{320, 160}, std::pair{5, 160}, std::pair{320, 2}, std::pair{500, 250}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        const auto expected = readProjectedSampleAt(drawn, sampling, x, y);
        ASSERT_TRUE(expected);
        const auto shown = readoutAt(x, y);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->toStdString(), readingText(*expected));
    }
    // The corners lie beyond the world.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 319}, std::pair{2, 300}}) EXPECT_FALSE(readoutAt(x, y)) << x;
}

}  // namespace
}  // namespace quorvel::test
