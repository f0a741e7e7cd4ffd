/*
 * Checks the colour key shown for a table read from a file, with no map window around it. Table
 * text is parsed and given a height range, which yields both a key layout and the height colours;
 * a frame built from the two is shown in a bare window and grabbed as an image. Pixels of that
 * image are then compared with the colours at the heights the captions name, and the continuous
 * bar is read row by row.
 */
#include "colour_key.h"
#include "colour_key_layout.h"
#include "colour_table_key.h"
#include "twips.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Lowest and highest height of the grid. steps.cpt covers only -6000 to 5000 of it, so heights are
// left over at both ends for its B and F colours.
constexpr HeightRange RealGrid{-10376, 7833};

// One table with the range it is applied to; below and above say whether the frame must hold a
// swatch for heights beyond that end of the table.
struct KeyCase {
    const char* name;
    const char* text;
    HeightRange grid;
    ColourTableKey::Kind kind;
    bool below, above;
};

// Continuous and stepped bars, with and without the swatches of heights beyond the
// table, and a table of single heights.
const KeyCase KeyCases[] = {
    {"hinged.cpt", "-1 black -0.5 0/0/255\n-0.5 0/0/255 0 cyan\n0 0/97/71 0.1 232/215/125\n0.1 232/215/125 0.4 "
                   "161/67/0\n0.4 161/67/0 1 white\n",
     RealGrid, ColourTableKey::Kind::Continuous, false, false},
    {"steps.cpt", "-6000 navy -3000 navy\n-3000 blue -200 blue\n-200 cyan 0 cyan\n0 green 500 green\n500 yellow "
                  "2000 yellow\n2000 brown 5000 brown\nB black\nF white\n",
     RealGrid, ColourTableKey::Kind::Stepped, true, true},
    {"thin.cpt", "0 0 0.001 50\n0.001 50 0.002 100\n0.002 100 0.003 150\n0.003 150 1 255\n", {-100, 9000},
     ColourTableKey::Kind::Continuous, false, false},
    {"keys.cpt", "0 red\n100 green\n200 blue\nN gray\n", RealGrid, ColourTableKey::Kind::Categories, false, false},
};

TEST(ColourTableKeyFrame, ShowsTheTableColoursAtTheHeightsItNames) {
    for (const KeyCase& c : KeyCases) {
        SCOPED_TRACE(c.name);
        const ColourTableFile table = ColourTableFile::parse(c.name, c.text);
        const ColourTableKey key = table.key(c.grid);
        // A wrong kind ends the whole test, not just this case, because ASSERT returns from the
        // test body.
        ASSERT_EQ(key.kind, c.kind);
        const HeightColours colours = table.gmtColours(c.grid);
        QWidget window;
        window.resize(900, 600);
        auto* frame = new ColourTableKeyFrame(QString::fromLatin1(c.name), key, colours, c.grid, &window);
        // The frame is created before this call because a child added to a window already on
        // screen stays hidden until shown itself.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        EXPECT_EQ(frame->geometry(), QRect(twipsToPixels(KeyFrame.left), twipsToPixels(KeyFrame.top),
                                           twipsToPixels(KeyFrame.width), twipsToPixels(KeyFrame.height)));
        EXPECT_EQ(frame->title(), QString::fromLatin1(c.name));
        EXPECT_EQ(frame->findChild<QWidget*>("TableKeyBelow") != nullptr, c.below);
        EXPECT_EQ(frame->findChild<QWidget*>("TableKeyAbove") != nullptr, c.above);
        // Without this the loop over the marks could pass by having nothing to check.
        ASSERT_GE(frame->marks().size(), 2u);

        const QImage picture = frame->grab().toImage();
        for (const ColourTableKeyFrame::Mark& mark : frame->marks()) {
            // A mark's row counts from the top of its own colour widget, so the point is mapped to
            // the frame, whose grab is sampled.
            const QPoint at = mark.colourWidget->mapTo(frame, QPoint(mark.colourWidget->width() / 2, mark.row));
            const Rgb expected = colours.rgb(mark.height);
            EXPECT_EQ(QColor(picture.pixel(at)), QColor(expected.red, expected.green, expected.blue))
                << mark.label->text().toStdString() << " (" << mark.height << " m)";
            EXPECT_TRUE(mark.label->text().contains(QString::number(mark.height)) ||
                        mark.label->objectName().startsWith("TableKeyAbove") ||
                        mark.label->objectName().startsWith("TableKeyBelow") ||
                        mark.label->text() == "other heights")
                << mark.label->text().toStdString();
            // The caption stands level with the colour it names, clear of the frame's edges.
            const QRect label = mark.label->geometry();
            // One pixel is allowed because QRect::center rounds: a label 14 pixels high from y = 0
            // has its centre at 6.
            EXPECT_LE(std::abs(label.center().y() - at.y()), 1) << mark.label->text().toStdString();
            EXPECT_TRUE(frame->rect().contains(label)) << mark.label->text().toStdString();
        }
        // Captions never overlap one another.
        for (std::size_t i = 0; i < frame->marks().size(); ++i)
            for (std::size_t j = i + 1; j < frame->marks().size(); ++j)
                EXPECT_FALSE(frame->marks()[i].label->geometry().intersects(frame->marks()[j].label->geometry()))
                    << frame->marks()[i].label->text().toStdString() << " and "
                    << frame->marks()[j].label->text().toStdString();

        QTest::mouseClick(frame->hideButton(), Qt::LeftButton);
        EXPECT_FALSE(frame->isVisible());
    }
}

// The bar of a continuous table runs through the table's colours from its top down.
TEST(ColourTableKeyFrame, BarRunsFromTheTopOfTheTableToItsBottom) {
    // The table's 0 to 1 is spread over heights 0 to 255, so black belongs at 0 and white at 255.
    const ColourTableFile table = ColourTableFile::parse("ramp.cpt", "0 black 1 white\n");
    const HeightColours colours = table.gmtColours({0, 255});
    QWidget window;
    auto* frame = new ColourTableKeyFrame(QStringLiteral("table.cpt"), table.key({0, 255}), colours, {0, 255}, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* bar = frame->findChild<QWidget*>("TableKeyBar");
    ASSERT_NE(bar, nullptr);
    const QImage picture = bar->grab().toImage();
    // One above the highest level, so the first row passes whatever its colour.
    int previous = 256;
    for (int y = 0; y < picture.height(); ++y) {
        const int level = qRed(picture.pixel(picture.width() / 2, y));
        // Neighbouring rows may share a level; only a rise on the way down fails.
        EXPECT_LE(level, previous) << "row " << y;
        previous = level;
    }
    // The end rows must have the exact end colours; a bar of one flat colour would pass the loop
    // above but not both of these.
    EXPECT_EQ(qRed(picture.pixel(0, 0)), 255);
    EXPECT_EQ(qRed(picture.pixel(0, picture.height() - 1)), 0);
}

}  // namespace
}  // namespace quorvel
