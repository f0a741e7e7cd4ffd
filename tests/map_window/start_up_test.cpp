/*
 * Checks the state startUp leaves behind: the elevation file chosen, the settings, the blank
 * picture, the menus and the controls' places. The fixture's startIn links the named files into
 * the test's folder, makes that the current folder, builds the window on settings_ and keeps
 * startUp's result in loaded_. Files must therefore be in place before startIn is called. Without
 * a usable file the outcome is a message box, caught by catcher_, and a window that stays hidden.
 */
#include "elevation_file.h"
#include "image_surface.h"
#include "window_fixture.h"

#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <filesystem>

namespace quorvel::test {
namespace {

// One folder's content and what startUp makes of it. The listed name keeps the spelling on disk,
// for the caption, while the elevation file is the lower-cased name held in the settings.
struct StartCase {
    std::vector<std::string> files;
    const char* listedName;
    const char* elevationFile;
    std::int16_t layout;
    float sampleStep;
};

class StartUpTest : public WindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUpTest, OpensAtTheFirstMapSizeWithNothingDrawn) {
    const StartCase& c = GetParam();
    startIn(c.files);
    // Stops here if loading failed, since the settings and picture below are set up only by a
    // successful start.
    ASSERT_TRUE(loaded_);

    EXPECT_EQ(settings_.ElevationFile, c.elevationFile);
    EXPECT_EQ(settings_.FileLayout, c.layout);
    EXPECT_EQ(settings_.MapWidth, 1024);
    // Exact float comparison is sound here because both expected steps are whole numbers divided
    // by 1024: 4320 / 1024 = 4.21875 and 4319 / 1024 = 4.2177734375.
    EXPECT_EQ(settings_.SampleStep, c.sampleStep);
    EXPECT_EQ(settings_.MeridianMode, 0);
    EXPECT_EQ(settings_.ColourScheme, 0);
    EXPECT_EQ(settings_.GridDivisions, 0);

    // A pixel is 15 twips here: 1024 x 15 = 15360 and 512 x 15 = 7680.
    const TwipsRect picture = window_->pictureTwips();
    EXPECT_EQ(picture.width, 15360);
    EXPECT_EQ(picture.height, 7680);
    EXPECT_EQ(control("dmap")->geometry(), QRect(0, 0, 1024, 512));
    const QImage& image = window_->picture();
    // The size must hold before pixels are read. The assertion in the loop ends the test at the
    // first wrong pixel instead of reporting up to 524288 of them.
    ASSERT_EQ(image.size(), QSize(1024, 512));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), argbFromColour(PictureBackColour)) << x << "," << y;

    // The second entry is m_savemap, the one command disabled while nothing has been drawn.
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, true, true, true, true}));
    EXPECT_TRUE(control("AltKey")->isHidden());

    window_->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    EXPECT_TRUE(window_->isMaximized());
    EXPECT_EQ(window_->windowTitle().toStdString(),
              std::string("Quorvel - v 0.25  -  Reading data from ") + c.listedName);
    EXPECT_FALSE(window_->windowIcon().isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, StartUpTest,
    ::testing::Values(StartCase{{"etopo5.raw"}, "etopo5.raw", "etopo5.raw", WideRowLayout, 4.21875f},
                      // The caption names the file as listed; the layout goes by the
                      // lower-cased name, which comes first of the two.
                      StartCase{{"ETOPO5.DAT", "etopo5.raw"}, "ETOPO5.DAT", "etopo5.dat",
                                DatRowLayout, 4.2177734375f}));

TEST_F(StartUpTest, WithoutAnElevationFileShowsTheMissingFileMessageAndNoWindow) {
    // A similar name must not be taken for an elevation file.
    writeBytes(folder_ / "etopo4.raw", {0, 0});
    startIn({});
    EXPECT_FALSE(loaded_);
    ASSERT_EQ(catcher_->boxes().size(), 1u);
    const auto& box = catcher_->boxes().front();
    EXPECT_EQ(box.title, "Missing ETOPO5 file");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    // The folder is read back after startIn has changed it, so the expected text names the test's
    // own folder.
    EXPECT_EQ(box.text.toStdString(),
              "Please place an ETOPO5 digital elevation file in \nyour " +
                  std::filesystem::current_path().string() + " folder then\nrun Quorvel again.");
    EXPECT_FALSE(window_->isVisible());
    // The failed start leaves the map size unset, where a successful one gives 1024.
    EXPECT_EQ(settings_.MapWidth, 0);
}

TEST_F(StartUpTest, ControlsStandWhereTheWindowLaysThemOut) {
    startIn();
    QWidget* client = window_->centralWidget();
    EXPECT_EQ(client->palette().color(QPalette::Window), QColor(255, 255, 192));
    EXPECT_TRUE(client->font().bold());
    EXPECT_EQ(client->font().pointSizeF(), 8.25);
    EXPECT_EQ(control("AltKey")->geometry(), QRect(8, 8, 218, 253));
    EXPECT_EQ(control("HideButton")->geometry(), QRect(98, 224, 50, 22));
    EXPECT_EQ(control("Label1(12)")->geometry(), QRect(35, 196, 92, 15));
    EXPECT_EQ(control("Picture1(0)")->palette().color(QPalette::Window), QColor(0, 0, 224));
    EXPECT_FALSE(control("corner")->isEnabled());
    for (const char* name : {"Hscrbar", "Vscrbar"}) {
        // Bar values count tens of twips, so a single step of 100 moves the picture 1000 twips,
        // about 67 pixels.
        EXPECT_EQ(bar(name)->singleStep(), 100) << name;
        EXPECT_EQ(bar(name)->pageStep(), 1000) << name;
        // Without tracking, dragging the slider changes the value only on release.
        EXPECT_FALSE(bar(name)->hasTracking()) << name;
        EXPECT_EQ(bar(name)->value(), 0) << name;
    }
    // The picture lies beneath every other control.
    EXPECT_EQ(client->children().indexOf(control("dmap")), 0);
}

}  // namespace
}  // namespace quorvel::test
