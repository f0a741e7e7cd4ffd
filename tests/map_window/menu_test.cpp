/*
 * Checks the main window's menu bar and what its commands do to the picture, the colour key, the
 * settings and the texts given to screen readers. Each test first brings the window up with
 * startIn or startWithShortFile, then fires commands by object name through trigger. A drawing
 * runs to its end inside trigger, so the lines after it can check the result without waiting. To
 * look at the window in mid-drawing, a test must register a callback with duringNextEventRun
 * before the trigger. Outcomes are read from menuStates, settings_, the window's picture and the
 * message boxes that catcher_ has gathered.
 */
#include "image_surface.h"
#include "menu_bar_rows.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QMenu>
#include <QMenuBar>

namespace quorvel::test {
namespace {

using MenuTest = WindowTest;

// Pairs a top-level entry's object name with its caption. The trailing spaces belong to the
// caption and are compared too, so trimming them on either side fails the test.
struct Item {
    const char* name;
    QString caption;
};

// The entries' captions; in a menu that holds a choice every entry but a separator
// carries a check mark when it is the one chosen.
void expectCaptions(const QList<QAction*>& actions, const std::vector<QString>& expected,
                    const char* where, bool choice = false) {
    // A wrong count returns from this helper before the loop can index past the end of actions;
    // the calling test still goes on to its next menu.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size())) << where;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QAction* a = actions[static_cast<qsizetype>(i)];
        // A separator is compared as "-", so its position is checked along with the captions
        // around it.
        EXPECT_EQ(a->isSeparator() ? QString("-") : a->text(), expected[i]) << where << " " << i;
        EXPECT_EQ(a->isCheckable(), choice && !a->isSeparator()) << where << " " << i;
    }
}

TEST_F(MenuTest, MenuBarHoldsTheCommandsInOrderWithTheirExactCaptions) {
    startIn();
    const QList<QAction*> top = window_->menuBarItems();
    const std::vector<Item> expected{{"m_file", "&File      "},
                                     {"m_scale", "&Map Size      "},
                                     {"m_long", "&World Map Type   "},
                                     {"m_g", "Add &Grid      "},
                                     {"m_colours", "&Colour Scheme      "},
                                     {"m_drawmap", "&Display Map      "},
                                     {"m_savemap", "&Save Map      "},
                                     {"m_h", "&Help" + QString(54, ' ')},
                                     {"prcent", ""}};
    // Ends the test on a wrong count, since the loop below takes its indices from expected and
    // uses them on top.
    ASSERT_EQ(top.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QAction* a = top[static_cast<qsizetype>(i)];
        EXPECT_EQ(a->objectName(), expected[i].name);
        EXPECT_EQ(a->text(), expected[i].caption) << expected[i].name;
    }
    auto entries = [&](const char* menu) { return window_->findChild<QMenu*>(menu)->actions(); };
    expectCaptions(entries("m_file"), {"&Open Grid...", "-", "E&xit"}, "File");
    expectCaptions(entries("m_scale"),
                   {"640 x 320", "800 x 400", "1024x512", "1200x600", "1600x800", "4320x2160"},
                   "Map Size", true);
    // This menu mixes a choice with plain commands, so it is checked in two parts. Entries 0 to
    // 10, up to Centre Longitude, can be checked; those from 11 on cannot. An entry added to the
    // first part moves the 11 in both calls.
    expectCaptions(entries("m_long").mid(0, 11),
                   {QString::fromUtf16(u"Centre meridian 180\u00B0"),
                    QString::fromUtf16(u"Centre meridian 000\u00B0"), "-", "&Plate Carree", "&Robinson", "&Mollweide",
                    "&Equal Earth", "&Orthographic (Globe)", "Win&kel Tripel", "&Hammer", "Centre &Longitude..."},
                   "World Map Type", true);
    // mid(11) runs to the end of the menu, so an extra entry at the bottom also fails the count.
    expectCaptions(entries("m_long").mid(11), {"Centre L&atitude...", "-", "Re&gion...", "Zoom &In", "Zoom O&ut",
                                               "&Whole World"},
                   "World Map Type's latitude and regions");
    expectCaptions(entries("m_g"), {"10 degree", "30 degree"}, "Add Grid", true);
    expectCaptions(entries("m_colours"),
                   {"&Green/blue (solid)", "Green/blue (land relief)",
                    "Green/blue (land relief/bathymetry)", "-", "Olive relief",
                    "&Olive relief + bathymetry", "-", "&Coloured Relief (with key)",
                    "&Graduated Relief + bathymetry", "-", "Shaded &Relief", "Colour &Table from File..."},
                   "Colour Scheme", true);
    expectCaptions(entries("m_h"), {"&Help File", "&Copyright and Version       "}, "Help");

    // Some commands have keys of their own, shown beside them.
    auto keys = [&](const char* name) { return action(name)->shortcut().toString(); };
    EXPECT_EQ(keys("m_end"), "Ctrl+Q");
    EXPECT_EQ(keys("m_opengrid"), "Ctrl+O");
    EXPECT_EQ(keys("m_zoomin"), "+");
    EXPECT_EQ(keys("m_zoomout"), "-");
    EXPECT_EQ(keys("m_savemap"), "Ctrl+S");
    EXPECT_EQ(keys("m_help(0)"), "F1");
    for (const char* none : {"m_drawmap", "m_help(1)", "m_scalepct(0)", "m_setcol(0)", "m_shade", "m_grid(0)", "m_deg(0)",
                             "m_projection(0)", "m_centre", "m_region", "m_wholeworld"})
        EXPECT_TRUE(action(none)->shortcut().isEmpty()) << none;
    // Save Map's bar is wider by the keys' text than its caption alone needs.
    QMenuBar* saveBar = window_->menuBarRows()->barOf(action("m_savemap"));
    // A bar of the same font holding the bare caption gives the width without a shortcut. What the
    // real item has beyond that must be exactly the advance of "Ctrl+S".
    QMenuBar plain;
    plain.setFont(saveBar->font());
    QAction* caption = plain.addAction(action("m_savemap")->text());
    EXPECT_EQ(saveBar->actionGeometry(action("m_savemap")).width(),
              plain.actionGeometry(caption).width() + QFontMetrics(saveBar->font()).horizontalAdvance("Ctrl+S"));
}

// Before the first drawing the progress item has no caption and shows nothing: each row
// of its bar is one plain colour.
TEST_F(MenuTest, EmptyProgressItemShowsNothing) {
    startIn();
    window_->show();
    QMenuBar* bar = window_->menuBarRows()->barOf(action("prcent"));
    ASSERT_TRUE(bar->isVisible());
    const QImage before = bar->grab().toImage();
    // Comparing each pixel with column 0 of its own row lets the background shade from top to
    // bottom but catches any text or frame within a row.
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            ASSERT_EQ(before.pixel(x, y), before.pixel(0, y)) << x << "," << y;
    trigger("m_drawmap");
    EXPECT_NE(bar->grab().toImage(), before) << "the progress shows once there is some";
}

// The rows of the menu-state table: what each stage of a run leaves enabled, in the
// order Display Map, Save Map, Map Size, World Map Type, Add Grid, Colour Scheme.
TEST_F(MenuTest, MenuStatesFollowTheStagesOfARun) {
    startIn();
    const std::vector<bool> all(6, true), none(6, false);
    // Save Map alone starts disabled, there being no finished drawing to save.
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, true, true, true, true}));

    // Display Map and the choice of a colour scheme both start a drawing, and must pass through
    // the same states.
    for (const char* start : {"m_drawmap", "m_setcol(2)"}) {
        std::vector<bool> whileDrawing;
        Qt::CursorShape pointer = Qt::ArrowCursor;
        // The callback runs while trigger is still drawing. If it never ran, whileDrawing would
        // stay empty and pointer an arrow, so both checks below would fail and not pass by
        // default.
        duringNextEventRun([&] {
            whileDrawing = menuStates();
            pointer = control("dmap")->cursor().shape();
        });
        trigger(start);
        EXPECT_EQ(whileDrawing, none) << start;
        EXPECT_EQ(pointer, Qt::WaitCursor) << start;
        EXPECT_EQ(menuStates(), all) << start;
        EXPECT_EQ(control("dmap")->cursor().shape(), Qt::ArrowCursor) << start;
        EXPECT_EQ(action("prcent")->text(), " 100% completed");
    }

    // Neither a meridian nor a grid changes a menu.
    trigger("m_deg(1)");
    trigger("m_grid(1)");
    EXPECT_EQ(menuStates(), all);

    // Opening Map Size, even without a choice, takes Save Map away until the next
    // drawing ends; choosing a size then changes nothing further.
    openMenu("m_scale");
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, true, true, true, true}));
    trigger("m_scalepct(0)");
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, true, true, true, true}));
    trigger("m_drawmap");
    EXPECT_EQ(menuStates(), all);
    EXPECT_TRUE(catcher_->boxes().empty());
}

TEST_F(MenuTest, FailedDrawingShowsTheErrorAndLeavesTheSixCommandsDisabled) {
    startWithShortFile("etopo5.raw", 100);
    trigger("m_drawmap");
    // Must stop the test when no box came, because front() on an empty list is undefined.
    ASSERT_EQ(catcher_->boxes().size(), 1u);
    const auto& box = catcher_->boxes().front();
    EXPECT_EQ(box.title, "Quorvel");
    EXPECT_EQ(box.text, "Input past end of file");
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    // A failure leaves the menus and the pointer as they are during a drawing: the steps that
    // restore them belong to a drawing that completes.
    EXPECT_EQ(menuStates(), std::vector<bool>(6, false));
    EXPECT_EQ(control("dmap")->cursor().shape(), Qt::WaitCursor);
    // What was drawn before the failure stays: the first rows, not the last.
    EXPECT_NE(window_->picture().pixel(0, 0), argbFromColour(PictureBackColour));
    EXPECT_EQ(window_->picture().pixel(0, 511), argbFromColour(PictureBackColour));
    // Exit and Help stay.
    EXPECT_TRUE(action("m_end")->isEnabled());
    EXPECT_TRUE(action("m_h")->isEnabled());
}

TEST_F(MenuTest, KeyIsShownAfterTheBandedSchemesOnly) {
    startIn();
    // The numbers are positions in the Colour Scheme menu; 3 and 6 are separators there. The
    // banded schemes 7 and 8 are each followed by plain ones, so the key has to disappear again as
    // well as appear.
    for (int scheme : {7, 0, 1, 8, 2, 4, 5}) {
        openMenu("m_colours");
        // Opening the menu is enough to hide the key: in the round for scheme 0 it is still up
        // from scheme 7 until this point.
        EXPECT_TRUE(control("AltKey")->isHidden()) << scheme;
        trigger(QString("m_setcol(%1)").arg(scheme));
        EXPECT_EQ(settings_.ColourScheme, scheme);
        EXPECT_EQ(control("AltKey")->isHidden(), scheme < 7) << scheme;
        // Choosing a scheme draws at once.
        EXPECT_EQ(menuStates(), std::vector<bool>(6, true)) << scheme;
    }
}

TEST_F(MenuTest, HideButtonWorksDuringADrawing) {
    startIn();
    bool shownWhileDrawing = false;
    duringNextEventRun([&] {
        shownWhileDrawing = !control("AltKey")->isHidden();
        // click() runs the button's handler at once, inside the drawing's own event processing.
        static_cast<QAbstractButton*>(control("HideButton"))->click();
    });
    trigger("m_setcol(8)");
    EXPECT_TRUE(shownWhileDrawing);
    // The key must stay hidden once the drawing ends, and the progress text shows that the click
    // did not cut the drawing short.
    EXPECT_TRUE(control("AltKey")->isHidden());
    EXPECT_EQ(action("prcent")->text(), " 100% completed");
}

// A screen reader is told what each part of the window is: the map's description names
// the file, size, centre meridian, scheme and grid of what the picture holds.
TEST_F(MenuTest, ScreenReadersAreToldWhatIsThere) {
    startIn();
    auto said = [&](const char* name, QAccessible::Text text) {
        // The query gives null for a widget without an interface; the marker text then makes the
        // comparison fail readably.
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(control(name));
        return part ? part->text(text).toStdString() : std::string("(no interface)");
    };
    EXPECT_EQ(said("dmap", QAccessible::Name), "Map");
    EXPECT_EQ(said("dmap", QAccessible::Description), "No map drawn yet");
    trigger("m_scalepct(0)");
    trigger("m_deg(1)");
    // Size and meridian only change settings; this scheme choice draws, and the description takes
    // up all three.
    trigger("m_setcol(7)");
    EXPECT_EQ(said("dmap", QAccessible::Description),
              "Relief map of etopo5.raw, 640 x 320 pixels, centre meridian 000\u00B0, "
              "colour scheme Coloured Relief (with key)");
    trigger("m_grid(1)");
    // The grid goes onto the existing picture at once, while the new meridian waits for the next
    // drawing. The description therefore gains the grid but still says 000.
    trigger("m_deg(0)");
    EXPECT_EQ(said("dmap", QAccessible::Description),
              "Relief map of etopo5.raw, 640 x 320 pixels, centre meridian 000\u00B0, "
              "colour scheme Coloured Relief (with key), with a 30 degree grid");
    // Shading redraws the map, which brings in the 180 meridian and drops the grid that lay on the
    // old picture.
    trigger("m_shade");
    EXPECT_EQ(said("dmap", QAccessible::Description),
              "Relief map of etopo5.raw, 640 x 320 pixels, centre meridian 180°, "
              "colour scheme Coloured Relief (with key), relief shaded");
    EXPECT_EQ(said("Hscrbar", QAccessible::Name), "Map across");
    EXPECT_EQ(said("Vscrbar", QAccessible::Name), "Map up and down");
    EXPECT_EQ(said("AltKey", QAccessible::Name), "Colour key");
    EXPECT_EQ(said("Picture1(0)", QAccessible::Name), "0 to -500 m colour");
    EXPECT_EQ(said("Picture1(12)", QAccessible::Name), "over 5300 m colour");
    EXPECT_EQ(said("HideButton", QAccessible::Name), "Hide");
    EXPECT_EQ(said("HideButton", QAccessible::Description), "Hides the colour key");
}

TEST_F(MenuTest, MapSizeSetsTheSizeAndStepAndKeepsThePicture) {
    startIn({"etopo5.dat"});
    trigger("m_drawmap");
    // A copy with its own pixels, which the size changes below cannot alter.
    const QImage before = window_->picture().copy();
    struct Size {
        int index, width;
        float step;
    };
    // The step is 4319 divided by the width: 4319 / 640 = 6.7484375 and 4319 / 1600 = 2.699375.
    // The order matters for the end of the test, which needs the smallest size to come between two
    // larger ones.
    for (Size s : {Size{5, 4320, 4319.0f / 4320.0f}, Size{0, 640, 6.7484375f},
                   Size{4, 1600, 2.699375f}}) {
        trigger(QString("m_scalepct(%1)").arg(s.index));
        EXPECT_EQ(settings_.MapWidth, s.width);
        EXPECT_EQ(settings_.SampleStep, s.step);
        // One pixel is 15 twips, so a width of 640 gives 9600 by 4800.
        EXPECT_EQ(window_->pictureTwips().width, 15 * s.width);
        EXPECT_EQ(window_->pictureTwips().height, 15 * s.width / 2);
        EXPECT_EQ(window_->picture().size(), QSize(s.width, s.width / 2));
    }
    // After going down to 640 x 320 and up again, the part that stayed keeps its map;
    // the rest is the back colour.
    const QImage& after = window_->picture();
    EXPECT_EQ(after.copy(0, 0, 640, 320), before.copy(0, 0, 640, 320));
    // Column 700 lies outside the 640 wide picture but inside the 1600 wide one, so its map was
    // lost on the way down.
    EXPECT_EQ(after.pixel(700, 100), argbFromColour(PictureBackColour));
}

}  // namespace
}  // namespace quorvel::test
