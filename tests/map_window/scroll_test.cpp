#include "scroll_layout.h"
#include "window_fixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

namespace quorvel::test {
namespace {

using ScrollTest = WindowTest;

void expectTwips(const TwipsRect& r, TwipsRect want, const char* what) {
    EXPECT_EQ(r.left, want.left) << what;
    EXPECT_EQ(r.top, want.top) << what;
    EXPECT_EQ(r.width, want.width) << what;
    EXPECT_EQ(r.height, want.height) << what;
}

// The window of the worked example: a client area of 15360 x 10410 twips, and the
// 1600 x 800 map, which is 24000 x 12000 twips. Each bar's range is what is seen of the
// picture, the client area less the other bar, and is set when the bar is shown.
TEST_F(ScrollTest, WorkedExampleReachesTheLastColumnAndRowBesideTheBars) {
    startIn();
    showWithClientSize(1024, 694);
    ASSERT_EQ(window_->innerWidth(), 15360);
    ASSERT_EQ(window_->innerHeight(), 10410);

    trigger("m_scalepct(4)");
    QScrollBar* h = bar("Hscrbar");
    QScrollBar* v = bar("Vscrbar");
    ASSERT_FALSE(h->isHidden());
    ASSERT_FALSE(v->isHidden());
    EXPECT_FALSE(control("corner")->isHidden());

    expectTwips(window_->horizontalBarTwips(), {0, 10155, 15105, 255}, "Hscrbar");
    expectTwips(window_->verticalBarTwips(), {15105, 0, 255, 10155}, "Vscrbar");
    expectTwips(window_->cornerTwips(), {15105, 10155, 255, 255}, "corner");
    EXPECT_EQ(h->geometry(), QRect(0, 677, 1007, 17));
    EXPECT_EQ(v->geometry(), QRect(1007, 0, 17, 677));
    EXPECT_EQ(control("corner")->geometry(), QRect(1007, 677, 17, 17));

    // (24000 - 15105) / 10 = 889.5 and (12000 - 10155) / 10 = 184.5, halves to even,
    // before either bar has moved.
    EXPECT_EQ(h->maximum(), 890);
    EXPECT_EQ(v->maximum(), 184);

    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(h->value(), 100);
    EXPECT_EQ(window_->pictureTwips().left, -1000);
    EXPECT_EQ(control("dmap")->x(), -67);

    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(h->value(), 890);
    EXPECT_EQ(window_->pictureTwips().left, -8900);
    // The last column lies just left of the vertical bar.
    EXPECT_EQ(control("dmap")->geometry().right() + 1, v->x());

    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v->value(), 100);
    EXPECT_EQ(window_->pictureTwips().top, -1000);
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v->value(), 184);
    EXPECT_EQ(window_->pictureTwips().top, -1840);
    EXPECT_EQ(control("dmap")->geometry().bottom() + 1, h->y());

    // Through a client area one pixel narrower the half goes down: 892.5 is 892.
    showWithClientSize(1022, 694);
    EXPECT_EQ(h->maximum(), 892);
}

// Scrolled to both ends of the largest map, then another size: every bar that goes
// takes the picture back to the edge, every bar that stays keeps as much of its value
// as its new range allows. Nothing is left out of sight.
TEST_F(ScrollTest, NewSizeAfterScrollingKeepsThePictureInSight) {
    struct Case {
        int size;
        bool horizontal, vertical;
        int left, top;  // pixels
    };
    startIn();
    showWithClientSize(1024, 694);
    for (Case c : {Case{0, false, false, 0, 0}, Case{2, false, false, 0, 0}, Case{4, true, true, -593, -123},
                   Case{3, true, false, -176, 0}}) {
        SCOPED_TRACE(c.size);
        trigger("m_scalepct(5)");
        bar("Hscrbar")->triggerAction(QAbstractSlider::SliderToMaximum);
        bar("Vscrbar")->triggerAction(QAbstractSlider::SliderToMaximum);
        ASSERT_LT(control("dmap")->x(), -3000);
        trigger(QString("m_scalepct(%1)").arg(c.size));
        EXPECT_EQ(!bar("Hscrbar")->isHidden(), c.horizontal);
        EXPECT_EQ(!bar("Vscrbar")->isHidden(), c.vertical);
        EXPECT_EQ(control("dmap")->pos(), QPoint(c.left, c.top));
        if (!c.horizontal) {
            EXPECT_EQ(bar("Hscrbar")->value(), 0);
        }
        if (!c.vertical) {
            EXPECT_EQ(bar("Vscrbar")->value(), 0);
        }
    }
    // One notch of the wheel down, then a size that needs no bar: the map's north is
    // at the top of the client area.
    trigger("m_scalepct(5)");
    QWheelEvent notch(QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window_->centralWidget(), &notch);
    ASSERT_EQ(control("dmap")->y(), -200);
    trigger("m_scalepct(2)");
    EXPECT_EQ(control("dmap")->pos(), QPoint(0, 0));
}

// A resize shows and hides the bars as the picture needs them, and brings a picture
// scrolled to its end in with the window's far edge.
TEST_F(ScrollTest, ResizeShowsAndHidesTheBars) {
    startIn();
    showWithClientSize(1280, 900);
    QScrollBar* h = bar("Hscrbar");
    QScrollBar* v = bar("Vscrbar");
    EXPECT_TRUE(h->isHidden() && v->isHidden());

    // As the restored window: 860 x 597.
    showWithClientSize(860, 597);
    ASSERT_FALSE(h->isHidden());
    EXPECT_TRUE(v->isHidden());
    EXPECT_EQ(h->maximum(), (15360 - 12900) / 10);
    h->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(control("dmap")->geometry().right() + 1, 860);

    showWithClientSize(900, 597);
    EXPECT_EQ(h->value(), (15360 - 13500) / 10);
    EXPECT_EQ(control("dmap")->geometry().right() + 1, 900);

    showWithClientSize(1280, 900);
    EXPECT_TRUE(h->isHidden());
    EXPECT_EQ(control("dmap")->pos(), QPoint(0, 0));
}

TEST_F(ScrollTest, MaximumRoundsHalvesToEven) {
    struct Case {
        double seen, picture;
        std::int16_t maximum;
    };
    for (Case c : {Case{15345, 24000, 866}, Case{15355, 24000, 864}, Case{15360, 24000, 864},
                   Case{10410, 12000, 159}, Case{1000, 64800, 6380}})
        EXPECT_EQ(scrollMaximum(c.seen, c.picture), c.maximum) << c.seen;
}

// Which bars the 640 x 320 map needs, by the client area's size in pixels. A bar covers
// 17 pixels of the area, so a map that fits one way only without the other bar needs
// both.
TEST_F(ScrollTest, ChecksizeComparesWithWhatTheClientAreaShows) {
    struct Case {
        int width, height;
        bool horizontal, vertical;
    };
    startIn();
    for (Case c : {Case{640, 320, false, false}, Case{639, 400, true, false}, Case{700, 319, false, true},
                   Case{630, 337, true, false}, Case{630, 336, true, true}, Case{657, 310, false, true},
                   Case{656, 310, true, true}}) {
        showWithClientSize(c.width, c.height);
        trigger("m_scalepct(0)");
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(!bar("Hscrbar")->isHidden(), c.horizontal) << where;
        EXPECT_EQ(!bar("Vscrbar")->isHidden(), c.vertical) << where;
        // The corner button goes with the vertical bar alone.
        EXPECT_EQ(!control("corner")->isHidden(), c.vertical) << where;
        // Whatever the bars, their ends show the last column and row.
        bar("Hscrbar")->triggerAction(QAbstractSlider::SliderToMaximum);
        bar("Vscrbar")->triggerAction(QAbstractSlider::SliderToMaximum);
        const QRect seen(0, 0, c.width - (c.vertical ? 17 : 0), c.height - (c.horizontal ? 17 : 0));
        EXPECT_TRUE(seen.contains(control("dmap")->geometry().bottomRight())) << where;
    }
    const BarVisibility exact = barsFor(9600, 4800, 9600, 4800, 255, 255);
    const BarVisibility over = barsFor(9599, 4799, 9600, 4800, 255, 255);
    EXPECT_FALSE(exact.horizontal || exact.vertical || exact.corner);
    EXPECT_TRUE(over.horizontal && over.vertical && over.corner);
}

// The wheel anywhere over the client area moves the map: by three arrow clicks a
// notch, Shift or a sideways wheel across.
TEST_F(ScrollTest, WheelMovesTheMap) {
    struct Case {
        QPoint delta;
        Qt::KeyboardModifiers modifiers;
        int horizontal, vertical;  // values after the turn, from 1000 each
    };
    startIn();
    showWithClientSize(1024, 694);
    trigger("m_scalepct(5)");
    for (Case c : {Case{{0, -120}, Qt::NoModifier, 1000, 1300}, Case{{0, 120}, Qt::NoModifier, 1000, 700},
                   Case{{0, -120}, Qt::ShiftModifier, 1300, 1000}, Case{{0, 120}, Qt::ShiftModifier, 700, 1000},
                   Case{{-120, 0}, Qt::NoModifier, 1300, 1000}, Case{{120, 0}, Qt::NoModifier, 700, 1000},
                   Case{{-120, -120}, Qt::NoModifier, 1300, 1300}}) {
        bar("Hscrbar")->setValue(1000);
        bar("Vscrbar")->setValue(1000);
        QWheelEvent turn(QPointF(300, 300), window_->centralWidget()->mapToGlobal(QPointF(300, 300)), {}, c.delta,
                         Qt::NoButton, c.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window_->centralWidget(), &turn);
        const std::string what = std::to_string(c.delta.x()) + "," + std::to_string(c.delta.y()) +
                                 (c.modifiers ? " shift" : "");
        EXPECT_EQ(bar("Hscrbar")->value(), c.horizontal) << what;
        EXPECT_EQ(bar("Vscrbar")->value(), c.vertical) << what;
        EXPECT_EQ(window_->pictureTwips().left, -10 * c.horizontal) << what;
        EXPECT_EQ(window_->pictureTwips().top, -10 * c.vertical) << what;
    }
}

TEST_F(ScrollTest, ClientAreaNarrowerThanABarStopsTheLayoutAfterTheHorizontalBarsPlace) {
    startIn();
    showWithClientSize(800, 500);
    const TwipsRect vBefore = window_->verticalBarTwips();
    const TwipsRect cornerBefore = window_->cornerTwips();
    const int widthBefore = window_->horizontalBarTwips().width;

    showWithOuterSize(window_->frameGeometry().width() - window_->centralWidget()->width() + 10,
                      window_->frameGeometry().height() - 100);
    ASSERT_EQ(window_->centralWidget()->width(), 10);
    const TwipsRect h = window_->horizontalBarTwips();
    EXPECT_EQ(h.left, 0);
    EXPECT_EQ(h.top, window_->innerHeight() - 255);
    EXPECT_EQ(h.width, widthBefore);
    expectTwips(window_->verticalBarTwips(), vBefore, "Vscrbar");
    expectTwips(window_->cornerTwips(), cornerBefore, "corner");

    showWithClientSize(900, 600);
    expectTwips(window_->horizontalBarTwips(), {0, 9000 - 255, 13500 - 255, 255}, "Hscrbar");
    expectTwips(window_->verticalBarTwips(), {13500 - 255, 0, 255, 9000 - 255}, "Vscrbar");
    expectTwips(window_->cornerTwips(), {13500 - 255, 9000 - 255, 255, 255}, "corner");
}

TEST_F(ScrollTest, ScrollingAndResizingWorkDuringADrawing) {
    startIn();
    showWithClientSize(1024, 694);
    trigger("m_scalepct(5)");
    int leftDuringDrawing = 0;
    duringNextEventRun([&] {
        bar("Hscrbar")->triggerAction(QAbstractSlider::SliderPageStepAdd);
        window_->resize(window_->size() + QSize(-100, -50));
        leftDuringDrawing = window_->pictureTwips().left;
    });
    trigger("m_drawmap");
    EXPECT_EQ(leftDuringDrawing, -10000);
    EXPECT_EQ(action("prcent")->text(), " 100% completed");
    EXPECT_EQ(menuStates(), std::vector<bool>(6, true));
}

}  // namespace
}  // namespace quorvel::test
