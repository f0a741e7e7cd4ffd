#include "scroll_layout.h"
#include "window_fixture.h"

#include <QScrollBar>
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
// 1600 x 800 map, which is 24000 x 12000 twips.
TEST_F(ScrollTest, WorkedExampleMovesThePictureByTenTwipsAUnit) {
    startIn();
    showWithClientSize(1024, 694);
    ASSERT_EQ(window_->innerWidth(), 15360);
    ASSERT_EQ(window_->innerHeight(), 10410);

    trigger("m_scalepct(4)");
    QScrollBar* h = bar("Hscrbar");
    QScrollBar* v = bar("Vscrbar");
    EXPECT_EQ(!h->isHidden(), window_->outerWidth() < 24000);
    EXPECT_EQ(!v->isHidden(), 12000 > window_->outerHeight());
    EXPECT_EQ(control("corner")->isHidden(), v->isHidden());

    expectTwips(window_->hscrbarTwips(), {0, 10155, 15105, 255}, "Hscrbar");
    expectTwips(window_->vscrbarTwips(), {15105, 0, 255, 10155}, "Vscrbar");
    expectTwips(window_->cornerTwips(), {15105, 10155, 255, 255}, "corner");
    EXPECT_EQ(h->geometry(), QRect(0, 677, 1007, 17));
    EXPECT_EQ(v->geometry(), QRect(1007, 0, 17, 677));
    EXPECT_EQ(control("corner")->geometry(), QRect(1007, 677, 17, 17));

    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(h->value(), 100);
    EXPECT_EQ(h->maximum(), 864);
    EXPECT_EQ(window_->pictureTwips().left, -1000);
    EXPECT_EQ(control("dmap")->x(), -67);

    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(h->value(), 864);
    EXPECT_EQ(window_->pictureTwips().left, -8640);
    // The right edge meets the client area's, beneath the vertical bar.
    EXPECT_EQ(control("dmap")->geometry().right() + 1, 1024);

    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v->value(), 100);
    EXPECT_EQ(v->maximum(), 159);
    EXPECT_EQ(window_->pictureTwips().top, -1000);
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(v->value(), 159);
    EXPECT_EQ(window_->pictureTwips().top, -1590);
    EXPECT_EQ(control("dmap")->y(), -106);

    // A smaller map keeps the offset and loses the bars; the larger one brings them
    // back with their values.
    trigger("m_scalepct(0)");
    EXPECT_TRUE(h->isHidden());
    EXPECT_TRUE(v->isHidden());
    EXPECT_TRUE(control("corner")->isHidden());
    EXPECT_EQ(window_->pictureTwips().left, -8640);
    EXPECT_EQ(window_->pictureTwips().top, -1590);
    trigger("m_scalepct(4)");
    EXPECT_FALSE(h->isHidden());
    EXPECT_EQ(h->value(), 864);
    EXPECT_EQ(v->value(), 159);
}

TEST_F(ScrollTest, FirstDragToTheEndStartsFromTheDefaultMaximum) {
    startIn();
    showWithClientSize(1024, 694);
    trigger("m_scalepct(5)");
    QScrollBar* v = bar("Vscrbar");
    ASSERT_EQ(v->maximum(), 32767);
    v->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(v->maximum(), (32400 - 10410) / 10);
    EXPECT_EQ(v->value(), v->maximum());
    EXPECT_EQ(control("dmap")->geometry().bottom() + 1, 694);
}

TEST_F(ScrollTest, MaximumRoundsHalvesToEven) {
    struct Case {
        double inner, picture;
        std::int16_t maximum;
    };
    for (Case c : {Case{15345, 24000, 866}, Case{15355, 24000, 864}, Case{15360, 24000, 864},
                   Case{10410, 12000, 159}, Case{1000, 64800, 6380}})
        EXPECT_EQ(scrollMaximum(c.inner, c.picture), c.maximum) << c.inner;

    // 865.5 through the window: a client area of 1023 pixels.
    startIn();
    showWithClientSize(1023, 694);
    trigger("m_scalepct(4)");
    bar("Hscrbar")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar("Hscrbar")->maximum(), 866);
}

// Which bars a size shows, against the window's outer size in pixels.
TEST_F(ScrollTest, ChecksizeComparesWithTheOuterSizeStrictly) {
    struct Case {
        int outerWidth, outerHeight;
        bool horizontal, vertical;
    };
    startIn();
    for (Case c : {Case{640, 400, false, false}, Case{639, 400, true, false},
                   Case{700, 320, false, false}, Case{700, 319, false, true},
                   Case{600, 300, true, true}}) {
        showWithOuterSize(c.outerWidth, c.outerHeight);
        trigger("m_scalepct(0)");
        const std::string where = std::to_string(c.outerWidth) + "x" + std::to_string(c.outerHeight);
        EXPECT_EQ(!bar("Hscrbar")->isHidden(), c.horizontal) << where;
        EXPECT_EQ(!bar("Vscrbar")->isHidden(), c.vertical) << where;
        // The corner button goes with the vertical bar alone.
        EXPECT_EQ(!control("corner")->isHidden(), c.vertical) << where;
    }
    const BarVisibility exact = barsFor(9600, 4800, 9600, 4800);
    const BarVisibility over = barsFor(9599, 4799, 9600, 4800);
    EXPECT_FALSE(exact.horizontal || exact.vertical || exact.corner);
    EXPECT_TRUE(over.horizontal && over.vertical && over.corner);
}

TEST_F(ScrollTest, ClientAreaNarrowerThanABarStopsTheLayoutAfterTheHorizontalBarsPlace) {
    startIn();
    showWithClientSize(800, 500);
    const TwipsRect vBefore = window_->vscrbarTwips();
    const TwipsRect cornerBefore = window_->cornerTwips();
    const int widthBefore = window_->hscrbarTwips().width;

    showWithOuterSize(window_->frameGeometry().width() - window_->centralWidget()->width() + 10,
                      window_->frameGeometry().height() - 100);
    ASSERT_EQ(window_->centralWidget()->width(), 10);
    const TwipsRect h = window_->hscrbarTwips();
    EXPECT_EQ(h.left, 0);
    EXPECT_EQ(h.top, window_->innerHeight() - 255);
    EXPECT_EQ(h.width, widthBefore);
    expectTwips(window_->vscrbarTwips(), vBefore, "Vscrbar");
    expectTwips(window_->cornerTwips(), cornerBefore, "corner");

    showWithClientSize(900, 600);
    expectTwips(window_->hscrbarTwips(), {0, 9000 - 255, 13500 - 255, 255}, "Hscrbar");
    expectTwips(window_->vscrbarTwips(), {13500 - 255, 0, 255, 9000 - 255}, "Vscrbar");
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
