// Regions and grids through the real menu bar and dialogs, by keys: Region... with its
// typed fields, Zoom In and Out by + and -, Whole World, Open Grid's file dialog; the
// map each draws against the drawing pass's own of the same settings.
#include "image_surface.h"
#include "map_zoom.h"
#include "globe_turn.h"
#include "map_request.h"
#include "projection_functions.h"
#include "region_sampling.h"
#include "render_map.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <fstream>

namespace quorvel::test {
namespace {

constexpr const char* ClassicCaption = "Quorvel - v 0.25  -  Reading data from etopo5.raw";

class RegionTest : public WindowTest {
protected:
    void SetUp() override {
        startIn();
        ASSERT_TRUE(loaded_);
        window_->resize(1200, 700);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    bool waitForDrawingEnd() {
        return QTest::qWaitFor(
            [&] { return action("prcent")->text() == " 100% completed" || !catcher_->boxes().empty(); }, 10000);
    }

    // Runs answer on the dialog of the given type once it is up and has the keys.
    template <class Dialog>
    void whenDialogOpens(std::function<void(Dialog*)> answer, bool& answered) {
        auto* timer = new QTimer(window_.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, answer, &answered] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            if (!dialog->isActiveWindow()) {
                QApplication::setActiveWindow(dialog);
                return;
            }
            timer->stop();
            timer->deleteLater();
            answer(dialog);
            answered = true;
        });
        timer->start();
    }

    // Alt+W, G, the edges typed over the fields' text, then Return. True when the
    // dialog came and went.
    bool typeRegion(const std::array<QString, 4>& edges) {
        bool answered = false;
        whenDialogOpens<QDialog>(
            [edges](QDialog* dialog) {
                const char* names[] = {"regionWest", "regionEast", "regionSouth", "regionNorth"};
                for (std::size_t i = 0; i < edges.size(); ++i) {
                    auto* field = dialog->findChild<QLineEdit*>(names[i]);
                    ASSERT_NE(field, nullptr);
                    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(field, edges[i]);
                }
                QTest::keyClick(dialog->findChild<QLineEdit*>("regionNorth"), Qt::Key_Return);
            },
            answered);
        pressKey(Qt::Key_W, Qt::AltModifier);
        if (!window_->findChild<QMenu*>("m_long")->isVisible()) return false;
        pressKey(Qt::Key_G);
        return QTest::qWaitFor([&] { return answered; }, 10000);
    }

    // Alt+F, O, the file's name typed into the dialog, then Return.
    bool openByKeys(const std::filesystem::path& file) {
        bool answered = false;
        whenDialogOpens<QFileDialog>(
            [file](QFileDialog* dialog) {
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                QTest::keyClicks(name, QString::fromStdString(file.string()));
                if (QWidget* completions = QApplication::activePopupWidget())
                    QTest::keyClick(completions, Qt::Key_Escape);
                QTest::keyClick(name, Qt::Key_Return);
            },
            answered);
        pressKey(Qt::Key_F, Qt::AltModifier);
        if (!window_->findChild<QMenu*>("m_file")->isVisible()) return false;
        pressKey(Qt::Key_O);
        return QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000);
    }

    // A key that zooms, and the drawing it starts.
    void zoomKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        action("prcent")->setText("");
        pressKey(key, modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return action("prcent")->text() != ""; }, 10000));
        ASSERT_TRUE(waitForDrawingEnd());
    }

    // The drawing pass's map of the window's settings, on a picture in memory.
    void expectReferenceMap() {
        MapSettings s = settings_;
        ImageSurface reference(s.MapWidth, mapHeightFor(s));
        MapRenderer(s, reference).RenderMap();
        const QImage& picture = window_->picture();
        ASSERT_EQ(picture.width(), reference.width());
        ASSERT_EQ(picture.height(), reference.height());
        long differing = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
            const std::uint32_t* want = reference.argbData() + static_cast<std::ptrdiff_t>(y) * reference.width();
            for (int x = 0; x < picture.width(); ++x) differing += (row[x] | 0xFF000000u) != want[x];
        }
        EXPECT_EQ(differing, 0);
    }

    QString caption() const { return window_->windowTitle(); }
};

void expectNear(const GeoRegion& expected, const std::optional<GeoRegion>& actual) {
    ASSERT_TRUE(actual);
    EXPECT_NEAR(expected.west, actual->west, 1e-9);
    EXPECT_NEAR(expected.east, actual->east, 1e-9);
    EXPECT_NEAR(expected.south, actual->south, 1e-9);
    EXPECT_NEAR(expected.north, actual->north, 1e-9);
}

// The dialog's Return draws the region at the map's width, its height following the
// aspect; the caption names it; + and - halve and double it; Whole World is the classic
// window again, caption and all.
TEST_F(RegionTest, RegionDialogZoomKeysAndWholeWorld) {
    ASSERT_TRUE(typeRegion({"5", "15", "40", "50"}));
    ASSERT_TRUE(waitForDrawingEnd());
    ASSERT_TRUE(catcher_->boxes().empty());
    expectNear({5, 15, 40, 50}, settings_.Region);
    EXPECT_EQ(caption(), QString(ClassicCaption) + QString::fromUtf8("  -  5.000°E - 15.000°E, 40.000°N - 50.000°N"));
    EXPECT_EQ(window_->picture().height(), regionHeightFor({5, 15, 40, 50}, 1024));
    expectReferenceMap();

    // The pointer is not over the map: the middle of what is seen of it.
    const GeoRegion before = *settings_.Region;
    zoomKey(Qt::Key_Plus);
    ASSERT_TRUE(settings_.Region);
    EXPECT_NEAR(settings_.Region->longitudeSpan(), 5.0, 1e-9);
    EXPECT_NEAR(settings_.Region->latitudeSpan(), 5.0, 1e-9);
    expectReferenceMap();
    zoomKey(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NEAR(settings_.Region->longitudeSpan(), 10.0, 1e-9);
    zoomKey(Qt::Key_Minus);
    EXPECT_NEAR(settings_.Region->longitudeSpan(), 20.0, 1e-9);
    EXPECT_NE(*settings_.Region, before);
    expectReferenceMap();

    pressKey(Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(window_->findChild<QMenu*>("m_long")->isVisible());
    action("prcent")->setText("");
    pressKey(Qt::Key_W);
    ASSERT_TRUE(QTest::qWaitFor([&] { return action("prcent")->text() != ""; }, 10000));
    ASSERT_TRUE(waitForDrawingEnd());
    EXPECT_FALSE(settings_.Region);
    EXPECT_EQ(caption(), ClassicCaption);
    EXPECT_EQ(window_->picture().height(), 512);
}

// Zoom Out stops at the whole grid, which is the whole world's map.
TEST_F(RegionTest, ZoomOutEndsAtTheWholeWorld) {
    ASSERT_TRUE(typeRegion({"100", "190", "-45", "0"}));
    ASSERT_TRUE(waitForDrawingEnd());
    expectNear({100, 190, -45, 0}, settings_.Region);
    zoomKey(Qt::Key_Minus);
    expectNear({55, -125, -67.5, 22.5}, settings_.Region);
    zoomKey(Qt::Key_Minus);
    EXPECT_FALSE(settings_.Region);
    EXPECT_EQ(caption(), ClassicCaption);
    // Nothing further out: no drawing starts.
    action("prcent")->setText("");
    pressKey(Qt::Key_Minus);
    QCoreApplication::processEvents();
    EXPECT_EQ(action("prcent")->text(), "");
}

// A region that cannot be drawn is refused with the reason, the dialog staying open;
// Escape then leaves the map and its region as they were.
TEST_F(RegionTest, BadRegionsAreRefusedAndLoseNothing) {
    ASSERT_TRUE(typeRegion({"5", "15", "40", "50"}));
    ASSERT_TRUE(waitForDrawingEnd());
    const QImage drawn = window_->picture().copy();
    struct Case {
        std::array<QString, 4> edges;
        const char* says;
    };
    for (const Case& c : {Case{{"5", "15", "50", "40"}, "its south must lie below its north"},
                          Case{{"5", "east", "40", "50"}, "its east edge \"east\" is not a number of degrees"},
                          Case{{"0", "0.01", "-80", "80"}, "pixels high, more than 8640"}}) {
        SCOPED_TRACE(c.says);
        const std::size_t boxes = catcher_->boxes().size();
        bool escaped = false;
        // The refusal's box is answered by the catcher; the dialog is still up after it.
        auto* timer = new QTimer(window_.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer, boxes] {
            if (catcher_->boxes().size() == boxes) return;
            auto* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != "regionDialog") return;
            timer->stop();
            timer->deleteLater();
            QTest::keyClick(dialog, Qt::Key_Escape);
            escaped = true;
        });
        timer->start();
        ASSERT_TRUE(typeRegion(c.edges));
        ASSERT_TRUE(QTest::qWaitFor([&] { return escaped && !QApplication::activeModalWidget(); }, 10000));
        ASSERT_EQ(catcher_->boxes().size(), boxes + 1);
        EXPECT_TRUE(catcher_->boxes().back().text.contains(c.says)) << catcher_->boxes().back().text.toStdString();
        expectNear({5, 15, 40, 50}, settings_.Region);
        EXPECT_EQ(window_->picture(), drawn);
    }
}

// Open Grid's dialog opens another ETOPO5 file, the caption naming it; a file that
// cannot be drawn is named in a message and leaves the grid and the map as they were.
TEST_F(RegionTest, OpenGridByTheFileDialog) {
    std::filesystem::create_hard_link(sharedElevationFile(true), folder_ / "other.dat");
    ASSERT_TRUE(openByKeys(folder_ / "other.dat"));
    ASSERT_TRUE(waitForDrawingEnd());
    ASSERT_TRUE(catcher_->boxes().empty());
    EXPECT_EQ(settings_.FileLayout, DatRowLayout);
    EXPECT_EQ(caption(), "Quorvel - v 0.25  -  Reading data from other.dat");
    expectReferenceMap();

    const QImage drawn = window_->picture().copy();
    std::ofstream(folder_ / "short.raw", std::ios::binary) << "not an elevation grid";
    std::ofstream(folder_ / "notes.txt", std::ios::binary) << "not an elevation grid either";
    for (const char* name : {"short.raw", "notes.txt"}) {
        SCOPED_TRACE(name);
        const std::size_t boxes = catcher_->boxes().size();
        ASSERT_TRUE(openByKeys(folder_ / name));
        ASSERT_EQ(catcher_->boxes().size(), boxes + 1);
        EXPECT_TRUE(catcher_->boxes().back().text.contains(QString::fromStdString((folder_ / name).string())))
            << catcher_->boxes().back().text.toStdString();
        EXPECT_EQ(settings_.ElevationPath, folder_ / "other.dat");
        EXPECT_EQ(caption(), "Quorvel - v 0.25  -  Reading data from other.dat");
        EXPECT_EQ(window_->picture(), drawn);
    }
}

// A grid GDAL reads opens as well: the real regional grid drawn whole at the map's
// width, its outside and its cells without data in the back colour; + zooms into it.
TEST_F(RegionTest, OpenGridReadsAGridThroughGdal) {
    const std::filesystem::path real = "/usr/lib/R/site-library/terra/ex/elev.tif";
    if (!std::filesystem::exists(real)) GTEST_SKIP() << real << " is not installed (r-cran-terra)";
    // In the dialog's own folder: the completions of a folder elsewhere come late.
    const std::filesystem::path grid = folder_ / "elev.tif";
    std::filesystem::copy_file(real, grid);
    ASSERT_TRUE(openByKeys(grid));
    ASSERT_TRUE(waitForDrawingEnd());
    ASSERT_TRUE(catcher_->boxes().empty()) << catcher_->boxes().front().text.toStdString();
    ASSERT_TRUE(settings_.Source);
    EXPECT_TRUE(caption().contains("elev.tif")) << caption().toStdString();
    const QImage& picture = window_->picture();
    EXPECT_EQ(picture.width(), 1024);
    EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, 0xC0FFC0u);  // beyond Luxembourg's border: no data
    expectReferenceMap();
    zoomKey(Qt::Key_Plus);
    ASSERT_TRUE(settings_.Region);
    EXPECT_LT(settings_.Region->longitudeSpan(), 95 / 120.0);
    expectReferenceMap();
}

// On the globe a drag with the left button turns it the way the pointer went, north kept
// up: the place grabbed ends under the pointer, and the map is the pass's own of the
// centre the drag left.
TEST_F(RegionTest, DraggingTheGlobeTurnsItWithThePointer) {
    pressKey(Qt::Key_W, Qt::AltModifier);
    pressKey(Qt::Key_O);
    ASSERT_EQ(settings_.Projection, WorldProjection::Orthographic);
    pressKey(Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(waitForDrawingEnd());
    ASSERT_TRUE(catcher_->boxes().empty()) << catcher_->boxes().front().text.toStdString();
    const double before = settings_.CentreLongitude;
    // The place under a pixel of the globe the settings draw, as the pass samples it.
    const auto placeAt = [&](QPoint pixel) {
        const ProjectedSampling sampling =
            projectionFunctions().sampleWorld(projectionOf(settings_), settings_.MapWidth, mapHeightFor(settings_),
                                              settings_.Grid);
        const auto sample = sampling.sampleAt(pixel.x(), pixel.y());
        EXPECT_TRUE(sample);
        if (!sample) return GeoPoint{};
        const GridShape& grid = sampling.grid();
        return GeoPoint{grid.firstLongitude + sample->cell / grid.cellsPerDegree,
                          grid.firstLatitude - (sample->record - 1) / grid.cellsPerDegree};
    };
    QWidget* picture = window_->findChild<QWidget*>("dmap");
    ASSERT_NE(picture, nullptr);
    const QPoint from(512, 256), to(612, 226);  // east and a little north
    const GeoPoint grabbed = placeAt(from);
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, from);
    action("prcent")->setText("");
    QTest::mouseMove(picture, QPoint(562, 241));
    QTest::mouseMove(picture, to);
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, to);
    // A turn asked for during a drawing comes from the event loop once it ends.
    ASSERT_TRUE(waitForDrawingEnd());
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitForDrawingEnd());
    // Turned west (the ground moved east with the pointer) and south (it moved north).
    EXPECT_LT(settings_.CentreLongitude, before);
    EXPECT_LT(settings_.CentreLatitude, 0.0);
    EXPECT_TRUE(caption().endsWith(QStringLiteral("  -  globe centred on ") +
                                   QString::fromStdString(placeText({settings_.CentreLongitude, settings_.CentreLatitude}))))
        << caption().toStdString();
    const GeoPoint under = placeAt(to);
    EXPECT_NEAR(under.longitude, grabbed.longitude, 0.5);
    EXPECT_NEAR(under.latitude, grabbed.latitude, 0.5);
    expectReferenceMap();
}

}  // namespace
}  // namespace quorvel::test
