#include "elevation_colour.h"
#include "image_surface.h"
#include "grid_geometry.h"
#include "region_sampling.h"
#include "render_test_support.h"
#include "sample_readout.h"
#include "temp_folder.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// GDAL's view of the wide file: each value the middle of a 5' cell, so that GDAL's
// nearest resampling (the cell that holds a pixel's centre) is the nearest grid point.
fs::path wideFileVrt(const fs::path& folder, const char* name = "grid.vrt", const char* noData = nullptr) {
    const fs::path vrt = folder / name;
    std::ofstream(vrt) << R"(<VRTDataset rasterXSize="4320" rasterYSize="2160">
  <SRS>EPSG:4326</SRS>
  <GeoTransform>-180.041666666666667, 0.083333333333333333, 0, 90.041666666666667, 0, -0.083333333333333333</GeoTransform>
  <VRTRasterBand dataType="Int16" band="1" subClass="VRTRawRasterBand">)"
                       << (noData ? std::string("<NoDataValue>") + noData + "</NoDataValue>" : std::string()) << R"(
    <SourceFilename relativetoVRT="0">)" << fullWideFile().string() << R"(</SourceFilename>
    <ImageOffset>0</ImageOffset><PixelOffset>2</PixelOffset><LineOffset>8642</LineOffset><ByteOrder>LSB</ByteOrder>
  </VRTRasterBand>
</VRTDataset>
)";
    return vrt;
}

// The heights GDAL's tool wrote as a raw band (EHdr: Int16, the machine's order).
std::vector<std::int16_t> rawHeights(const fs::path& bil) {
    std::ifstream in(bil, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> heights(bytes.size() / 2);
    std::memcpy(heights.data(), bytes.data(), heights.size() * 2);
    return heights;
}

// The map's pixels that are not the scheme's colour of GDAL's height at the same place.
int pixelsUnlikeGdal(const fs::path& png, const std::vector<std::int16_t>& heights, std::int16_t scheme) {
    const QImage image = QImage(pathArgument(png)).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(static_cast<std::size_t>(image.width()) * image.height(), heights.size());
    const ColourTable table(scheme, WideRowLayout);
    int unlike = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t colour = table[heights[static_cast<std::size_t>(y) * image.width() + x]];
            const QRgb want = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
            if ((image.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF)) ++unlike;
        }
    return unlike;
}

// A region is the grid's own cells where a pixel is a cell, and GDAL's nearest
// resampling of them where it is not: each pixel the cell under its centre.
TEST(RegionMap, IsGdalsReadingOfTheSameWindow) {
    struct Case {
        const char* region;
        int width, height;
        int gdalTolerance;  // pixels whose centre lies within rounding of a cell's edge
    };
    const Case cases[] = {
        // 5' pixels on the grid's points: an exact crop.
        {"4.958333333333333/15.958333333333333/39.958333333333333/50.958333333333333", 132, 132, 0},
        // Finer than the grid, and coarser, on no cell's edge.
        {"5.0137/15.0271/40.0113/50.0291", 500, 700, 2},
        {"-120.013/-20.029/-60.011/10.017", 300, 200, 2},
    };
    TempFolder folder;
    const fs::path vrt = wideFileVrt(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        const QStringList bounds = QString(c.region).split('/');
        const fs::path png = folder / "map.png", bil = folder / "gdal.bil";
        const QString size = QString("%1x%2").arg(c.width).arg(c.height);
        const ProcessResult run = runRenderCommand(
            {"--region", c.region, "--size", size, "--scheme", "2", "--output", pathArgument(png), pathArgument(fullWideFile())},
            folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        toolOutput("gdalwarp", {"-q", "-overwrite", "-of", "EHdr", "-r", "near", "-te", bounds[0], bounds[2], bounds[1],
                                bounds[3], "-ts", QString::number(c.width), QString::number(c.height),
                                pathArgument(vrt), pathArgument(bil)});
        EXPECT_LE(pixelsUnlikeGdal(png, rawHeights(bil), 2), c.gdalTolerance);
    }
}

// Across the antimeridian the region goes on east: 170 to -170 is 170 to 190, and its
// western half the region up to 180.
TEST(RegionMap, RunsOnEastAcrossTheAntimeridian) {
    TempFolder folder;
    const auto render = [&](const char* region, const char* size, bool shaded) {
        QStringList args{"--region", region, "--size", size, "--output", pathArgument(folder / "map.png"),
                         pathArgument(fullWideFile())};
        if (shaded) args.prepend("--shade");
        const ProcessResult run = runRenderCommand(args, folder.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return QImage(pathArgument(folder / "map.png")).convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(render("170/-170/-50/-30", "600x300", true), render("170/190/-50/-30", "600x300", true));
    EXPECT_EQ(render("170/-170/-50/-30", "600x300", false).copy(0, 0, 300, 300), render("170/180/-50/-30", "300x300", false));
}

// A real regional grid no one here made, at one pixel per cell: its map's colours are
// gdaldem's colouring of the same cells by the same table, and the cells without data
// are in the picture's back colour.
TEST(RegionMap, RealRegionalGridIsColouredAsGdaldemColoursIt) {
    const fs::path grid = "/usr/lib/R/site-library/terra/ex/elev.tif";
    if (!fs::exists(grid)) GTEST_SKIP() << grid << " is not installed (r-cran-terra)";
    TempFolder folder;
    const fs::path table = folder / "table.txt", png = folder / "map.png", gdal = folder / "gdaldem.png";
    std::ofstream(table) << "150 0 80 0\n300 200 180 40\n450 120 60 20\n560 255 255 255\nnv 0 0 0 0\n";
    const ProcessResult run = runRenderCommand(
        {"--colours", pathArgument(table), "--size", "95x90", "--output", pathArgument(png), pathArgument(grid)},
        folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    toolOutput("gdaldem", {"color-relief", "-q", "-alpha", "-of", "PNG", pathArgument(grid), pathArgument(table), pathArgument(gdal)});
    const QImage ours = QImage(pathArgument(png)).convertToFormat(QImage::Format_ARGB32);
    const QImage theirs = QImage(pathArgument(gdal)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(ours.size(), theirs.size());
    int data = 0, unlike = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb want = theirs.pixel(x, y);
            if (qAlpha(want) == 0) {
                EXPECT_EQ(ours.pixel(x, y) & 0xFFFFFF, qRgb(PictureBackColour & 0xFF, (PictureBackColour >> 8) & 0xFF,
                                                          (PictureBackColour >> 16) & 0xFF) & 0xFFFFFF) << x << "," << y;
                continue;
            }
            ++data;
            if ((ours.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF)) ++unlike;
        }
    EXPECT_GT(data, 4000);
    EXPECT_EQ(unlike, 0);
}

// Cells without data show the back colour in every kind of map of a GDAL grid, the
// region's and the projected world's alike, and nothing else changes (unshaded); shaded,
// the map is still drawn.
TEST(RegionMap, CellsWithoutDataShowTheBackColour) {
    TempFolder folder;
    const fs::path whole = wideFileVrt(folder.path(), "whole.vrt"), holed = wideFileVrt(folder.path(), "holed.vrt", "1");
    const QRgb back = qRgb(PictureBackColour & 0xFF, (PictureBackColour >> 8) & 0xFF, (PictureBackColour >> 16) & 0xFF);
    for (const char* projection : {"plate-carree", "robinson"}) {
        SCOPED_TRACE(projection);
        const auto render = [&](const fs::path& grid, bool shaded) {
            QStringList args{"--projection", projection, "--size", "2160x1080", "--scheme", "2", "--output",
                             pathArgument(folder / "map.png"), pathArgument(grid)};
            if (shaded) args.prepend("--shade");
            const ProcessResult run = runRenderCommand(args, folder.path());
            EXPECT_EQ(run.exitCode, 0) << run.err;
            return QImage(pathArgument(folder / "map.png")).convertToFormat(QImage::Format_RGB32);
        };
        const QImage full = render(whole, false), gaps = render(holed, false);
        ASSERT_EQ(full.size(), gaps.size());
        int holes = 0, other = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (full.pixel(x, y) != gaps.pixel(x, y)) ++((gaps.pixel(x, y) & 0xFFFFFF) == (back & 0xFFFFFF) ? holes : other);
        EXPECT_GT(holes, 50);
        EXPECT_EQ(other, 0);
        EXPECT_FALSE(render(holed, true).isNull());
    }
}

// The readout of a region's map is the cell under the pixel's centre, its place that of
// the cell.
TEST(RegionMap, ReadsTheCellUnderThePointer) {
    MapRequest request{fullWideFile()};
    request.region = GeoRegion{5, 15, 40, 50};
    request.width = 240;
    const MapSettings settings = settingsFor(request);
    ASSERT_EQ(mapHeightFor(settings), 339);
    struct Case {
        int x, y, record, cell;
    };
    // Pixel (0, 0) lies at 5.021E 49.985N, nearest to the point 5E 50N; the last at
    // 14.979E 40.015N, nearest to 15E 40N.
    for (const Case c : {Case{0, 0, 481, 2220}, Case{239, 338, 601, 2340}, Case{120, 169, 541, 2280}}) {
        const auto reading = readSampleAt(settings, {}, c.x, c.y);
        ASSERT_TRUE(reading) << c.x;
        EXPECT_EQ(reading->latitudeMinutes, (90 * 12 - (c.record - 1)) * 5) << c.x;
        EXPECT_EQ(reading->longitudeMinutes, (c.cell - 2160) * 5) << c.x;
        EXPECT_EQ(reading->height, scrambledHeight(c.record, c.cell)) << c.x;
    }
    EXPECT_FALSE(readSampleAt(settings, {}, 240, 0));
    EXPECT_FALSE(readSampleAt(settings, {}, 0, 339));
}

// GIS tools place a region's GeoTIFF and world file over the region, across the
// antimeridian too.
TEST(RegionMap, GeoTiffAndWorldFileLieOverTheRegion) {
    TempFolder folder;
    struct Case {
        const char* region;
        double west, north, width, height;
    };
    for (const Case c : {Case{"5/15/40/50", 5, 50, 10.0 / 500, 10.0 / 707}, Case{"170/-170/-50/-30", 170, -30, 20.0 / 500, 20.0 / 653}}) {
        SCOPED_TRACE(c.region);
        const fs::path tif = folder / "map.tif", png = folder / "map.png";
        ASSERT_EQ(runRenderCommand({"--region", c.region, "--size", "500", "--output", pathArgument(tif),
                                    pathArgument(fullWideFile())}, folder.path()).exitCode, 0);
        const QJsonObject info = QJsonDocument::fromJson(toolOutput("gdalinfo", {"-json", pathArgument(tif)})).object();
        const QJsonArray t = info.value("geoTransform").toArray();
        ASSERT_EQ(t.size(), 6);
        EXPECT_NEAR(t[0].toDouble(), c.west, 1e-12);
        EXPECT_NEAR(t[1].toDouble(), c.width, 1e-12);
        EXPECT_NEAR(t[3].toDouble(), c.north, 1e-12);
        EXPECT_NEAR(t[5].toDouble(), -c.height, 1e-12);
        EXPECT_TRUE(info.value("coordinateSystem").toObject().value("wkt").toString().contains(R"(ID["EPSG",4326])"));
        ASSERT_EQ(runRenderCommand({"--region", c.region, "--size", "500", "--world-file", "--output", pathArgument(png),
                                    pathArgument(fullWideFile())}, folder.path()).exitCode, 0);
        std::ifstream world(folder / "map.pgw");
        double v[6];
        for (double& value : v) world >> value;
        EXPECT_NEAR(v[0], c.width, 1e-12);
        EXPECT_NEAR(v[4], c.west + c.width / 2, 1e-12);
        EXPECT_NEAR(v[5], c.north - c.height / 2, 1e-12);
    }
}

TEST(RegionMap, BadRegionsAreUsageErrors) {
    TempFolder folder;
    // The last: at 1024 wide its aspect would make it 117,342 pixels high.
    for (const char* region : {"10/20/50/40", "10/20/30", "a/20/30/40", "10/20/-95/40", "10/10/30/40", "nan/20/30/40",
                               "0/1/89.9/90"}) {
        const ProcessResult run = runRenderCommand(
            {"--region", region, "--output", pathArgument(folder / "x.png"), pathArgument(fullWideFile())}, folder.path());
        EXPECT_EQ(run.exitCode, 2) << region;
        EXPECT_TRUE(run.err.find("--region") != std::string::npos || run.err.find("pixels high") != std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(folder / "x.png")) << region;
    }
}

// The level a pixel takes: the coarsest whose cell fits within it.
TEST(RegionSampling, TakesTheCoarsestLevelNoWiderThanAPixel) {
    std::vector<GridShape> levels;
    for (double cells : {240.0, 120.0, 60.0, 30.0}) levels.push_back({.columns = static_cast<int>(360 * cells),
                                                                       .rows = static_cast<int>(180 * cells),
                                                                       .recordValues = static_cast<int>(360 * cells),
                                                                       .firstLongitude = -180 + 0.5 / cells,
                                                                       .firstLatitude = 90 - 0.5 / cells,
                                                                       .cellsPerDegree = cells,
                                                                       .registration = GridRegistration::CellCentred,
                                                                       .wraps = true});
    struct Case {
        double pixelDegrees;
        int level;
    };
    for (const Case c : {Case{1.0 / 480, 0}, Case{1.0 / 240, 0}, Case{1.0 / 130, 0}, Case{1.0 / 120, 1},
                         Case{1.0 / 61, 1}, Case{1.0 / 60, 2}, Case{1.0 / 30, 3}, Case{2.0, 3}})
        EXPECT_EQ(levelForPixel(levels, c.pixelDegrees), c.level) << c.pixelDegrees;
    // A 10-degree region at 2400 pixels reads the full resolution, 2400 cells wide; the
    // world at 4320 (pixels of 5') the level of 2' cells, only the cells it samples.
    const RegionSampling alps = sampleRegion(levels, {5, 15, 40, 50}, 2400, 2400);
    EXPECT_EQ(alps.level, 0);
    EXPECT_EQ(alps.blockColumns, 2400);
    EXPECT_EQ(alps.blockRows, 2400);
    const RegionSampling world = sampleRegion(levels, {-180, 180, -90, 90}, 4320, 2160);
    EXPECT_EQ(world.level, 3);
    EXPECT_EQ(world.firstColumn, 1);
    EXPECT_EQ(world.blockColumns, 10798);
}

}  // namespace
}  // namespace quorvel::test
