#include "projection_functions.h"
#include "render_test_support.h"
#include "temp_folder.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// How pyproj, PROJ's Python binding (as many GIS scripts read a .prj), reads a .prj: its
// EPSG code where it has one, else its projection's method.
QString pyprojReading(const fs::path& prj) {
    const char* script = "import sys, pyproj; c = pyproj.CRS.from_wkt(open(sys.argv[1]).read()); "
                         "print('EPSG:%d' % c.to_epsg() if c.to_epsg() else c.coordinate_operation.method_name)";
    return QString::fromUtf8(toolOutput("/usr/bin/python3", {"-c", script, pathArgument(prj)}).trimmed());
}

struct Placement {
    std::array<double, 6> geoTransform;
    QString wkt;
};

Placement placementOf(const fs::path& picture) {
    const QJsonObject info = QJsonDocument::fromJson(toolOutput("gdalinfo", {"-json", pathArgument(picture)})).object();
    Placement placement{};
    const QJsonArray transform = info.value("geoTransform").toArray();
    EXPECT_EQ(transform.size(), 6) << picture;
    for (int i = 0; i < 6 && i < transform.size(); ++i) placement.geoTransform[static_cast<std::size_t>(i)] = transform[i].toDouble();
    placement.wkt = info.value("coordinateSystem").toObject().value("wkt").toString();
    return placement;
}

struct PlacementCase {
    const char* name;
    bool dat;
    std::int16_t width;
    std::int16_t meridianMode;
    double firstLongitude;  // of the cell the first column reads
    bool shadedRelief = false;
    int unsampledRows = 0;  // at the bottom, which the pass never reaches
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class GeoTiffPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The GeoTIFF is in EPSG:4326, its pixels SampleStep cells of 5' a side, its corner half
// a pixel north-west of the first sample; its pixels are the BMP's.
TEST_P(GeoTiffPlacement, PlacesTheMapAndHoldsItsPixels) {
    const PlacementCase& c = GetParam();
    TempFolder folder;
    const auto& input = c.dat ? fullDatFile() : fullWideFile();
    const auto tif = folder / "map.tif";
    QStringList args{"--size", QString("%1x%2").arg(c.width).arg(c.width / 2), "--centre",
                     c.meridianMode ? "0" : "180", "--scheme", "2", "--output", pathArgument(tif),
                     pathArgument(input)};
    if (c.shadedRelief) args.prepend("--shade");
    ProcessResult run = runRenderCommand(args, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Placement placement = placementOf(tif);
    EXPECT_TRUE(placement.wkt.contains(R"(ID["EPSG",4326])")) << placement.wkt.toStdString();
    const double step = static_cast<double>(static_cast<float>(c.dat ? 4319 : 4320) / static_cast<float>(c.width));
    const double pixel = step / 12;
    const std::array<double, 6> expected{c.firstLongitude - pixel / 2, pixel, 0, 90 + pixel / 2, 0, -pixel};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(placement.geoTransform[i], expected[i], 1e-12) << i;

    // GDAL's own reading of the pixels, as a PNG, against the core's picture.
    const auto png = folder / "back.png";
    toolOutput("gdal_translate", {"-q", "-of", "PNG", pathArgument(tif), pathArgument(png)});
    const MapRequest request{input, sizeEntryOfWidth(c.width), c.meridianMode, 2, c.shadedRelief};
    const ImageSurface expectedPicture = referenceMap(request, {});
    EXPECT_TRUE(sameAsImageFile(expectedPicture, png));
    // Opaque where the pass sampled the grid; the rows it never reached, in the back
    // colour, transparent.
    const QImage alpha = QImage(pathArgument(png)).convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < alpha.height(); ++y) {
        const std::uint8_t* row = alpha.constScanLine(y);
        const std::uint8_t want = y < alpha.height() - c.unsampledRows ? 0xFF : 0x00;
        ASSERT_TRUE(std::all_of(row, row + alpha.width(), [&](std::uint8_t a) { return a == want; })) << "row " << y;
    }

    // At the point of a sample, GDAL finds that sample's colour: a pixel in the middle
    // of the picture, and the first one.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{c.width / 4 + 3, c.width / 8 + 5}}) {
        const double lon = expected[0] + (x + 0.5) * pixel, lat = expected[3] - (y + 0.5) * pixel;
        const QList<QByteArray> bands =
            toolOutput("gdallocationinfo", {"-valonly", "-geoloc", pathArgument(tif), QString::number(lon, 'f', 10),
                                          QString::number(lat, 'f', 10)})
                .trimmed()
                .split('\n');
        ASSERT_EQ(bands.size(), 4);
        EXPECT_EQ(bands[3].trimmed().toUInt(), 0xFFu);
        const std::uint32_t colour = expectedPicture.colourAt(x, y);
        EXPECT_EQ(bands[0].trimmed().toUInt(), colour & 0xFFu) << x << ", " << y;
        EXPECT_EQ(bands[1].trimmed().toUInt(), (colour >> 8) & 0xFFu);
        EXPECT_EQ(bands[2].trimmed().toUInt(), (colour >> 16) & 0xFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, GeoTiffPlacement,
    ::testing::Values(PlacementCase{"Wide640Identity", false, 640, 1, -180},
                      // The half-turn map starts at cell 2159, 5' west of Greenwich.
                      PlacementCase{"Wide640HalfTurn", false, 640, 0, -180 + 2159 / 12.0},
                      // The dat layout's rows start at 0: its 180 map keeps their order,
                      // and its 0 map starts 5' west of 180W, as GIS tools lay it.
                      PlacementCase{"Dat800Identity", true, 800, 0, 0},
                      PlacementCase{"Dat1200HalfTurn", true, 1200, 1, 2159 / 12.0 - 360},
                      PlacementCase{"Wide4320HalfTurn", false, 4320, 0, -180 + 2159 / 12.0, false, 1},
                      PlacementCase{"Dat1024IdentityShaded", true, 1024, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProjectedCase {
    const char* projection;
    const char* centre;
    const char* method;  // as GDAL names it
    const char* proj;    // PROJ's own name
    WorldProjection kind;
};

void PrintTo(const ProjectedCase& c, std::ostream* os) { *os << c.projection << " at " << c.centre; }

class ProjectedPlacement : public ::testing::TestWithParam<ProjectedCase> {};

// PROJ's own command: the x and y of a longitude and latitude in that projection.
std::pair<double, double> projected(const ProjectedCase& c, double lon, double lat) {
    QProcess process;
    process.start("proj", {QString("+proj=%1").arg(c.proj), QString("+lon_0=%1").arg(c.centre), "+datum=WGS84", "-f",
                           "%.17g"});
    process.write(QString("%1 %2\n").arg(lon, 0, 'g', 17).arg(lat, 0, 'g', 17).toUtf8());
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30'000));
    const QList<QByteArray> xy = process.readAllStandardOutput().simplified().split(' ');
    EXPECT_EQ(xy.size(), 2);
    return xy.size() == 2 ? std::pair{xy[0].toDouble(), xy[1].toDouble()} : std::pair{0.0, 0.0};
}

// A projected map's GeoTIFF names its method and central meridian, in the file alone,
// and is placed by the world's fit into the picture: the pixel in metres 1/s, where s
// is the smaller of W / 2 xMax and H / 2 yMax. A world file and .prj beside a BMP place
// it the same.
TEST_P(ProjectedPlacement, TheFileNamesTheProjectionAndPlacesTheMap) {
    const ProjectedCase& c = GetParam();
    TempFolder folder;
    const QStringList common{"--size", "800x400", "--projection", c.projection, "--centre", c.centre, "--scheme", "2"};
    ProcessResult run =
        runRenderCommand(QStringList(common) << "--output" << "map.tif" << pathArgument(fullWideFile()), folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = runRenderCommand(QStringList(common) << "--world-file" << "--output" << "map.bmp" << pathArgument(fullWideFile()),
                           folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"map.bmp", "map.bmp.aux.xml", "map.bpw", "map.prj", "map.tif"}));

    // The GeoTIFF and, from the sidecar beside it, the BMP name the projection to GDAL;
    // the .prj names it to pyproj.
    const Placement tif = placementOf(folder / "map.tif"), bmp = placementOf(folder / "map.bmp");
    for (const Placement& file : {tif, bmp})
        EXPECT_TRUE(file.wkt.contains(QString(R"(METHOD["%1")").arg(c.method))) << file.wkt.toStdString();
    EXPECT_EQ(pyprojReading(folder / "map.prj"), c.method);
    const QRegularExpressionMatch meridian =
        QRegularExpression(R"re(PARAMETER\["Longitude of natural origin",([-0-9.e]+))re").match(tif.wkt);
    ASSERT_TRUE(meridian.hasMatch()) << tif.wkt.toStdString();
    // -180 is the meridian of 180, and written as it: one coordinate system for both.
    const double given = QString(c.centre).toDouble();
    EXPECT_EQ(meridian.captured(1).toDouble(), given == -180 ? 180 : given);

    const double centre = QString(c.centre).toDouble();
    const double xMax = std::abs(projected(c, centre + 180, 0).first), yMax = projected(c, centre, 90).second;
    const double s = std::min(800 / (2 * xMax), 400 / (2 * yMax));
    const std::array<double, 6> expected{-400 / s, 1 / s, 0, 200 / s, 0, -1 / s};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(tif.geoTransform[i], expected[i], 1e-6 * std::abs(expected[1])) << i;
        EXPECT_NEAR(bmp.geoTransform[i], tif.geoTransform[i], 1e-9 * std::abs(expected[1])) << i;
    }
    // The .prj names the same projection, as GDAL reads it.
    const QString prj = QString::fromUtf8(toolOutput("gdalsrsinfo", {"-o", "wkt2", pathArgument(folder / "map.prj")}));
    EXPECT_TRUE(prj.contains(QString(R"(METHOD["%1")").arg(c.method))) << prj.toStdString();

    // The GeoTIFF's pixels are the BMP's, transparent exactly where the readout finds
    // no sample, beyond the world.
    const auto png = folder / "back.png";
    toolOutput("gdal_translate", {"-q", "-of", "PNG", pathArgument(folder / "map.tif"), pathArgument(png)});
    const QImage read(pathArgument(png));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32),
              QImage(pathArgument(folder / "map.bmp")).convertToFormat(QImage::Format_RGB32));
    const ProjectedSampling sampling =
        projectionFunctions().sampleWorld({c.kind, centre}, 800, 400, etopo5Shape(WideRowLayout));
    const QImage alpha = read.convertToFormat(QImage::Format_Alpha8);
    int transparent = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x) {
            const bool outside = !sampling.sampleAt(x, y);
            transparent += outside;
            ASSERT_EQ(alpha.constScanLine(y)[x], outside ? 0x00 : 0xFF) << x << ", " << y;
        }
    if (c.kind != WorldProjection::PlateCarree) {
        EXPECT_GT(transparent, 800 * 400 / 10);
    }

    // The graticule's dots show wherever they fall, beyond the world's edge too.
    run = runRenderCommand(QStringList(common) << "--grid" << "30" << "--output" << "grid.tif"
                                               << pathArgument(fullWideFile()),
                           folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    toolOutput("gdal_translate", {"-q", "-of", "PNG", pathArgument(folder / "grid.tif"), pathArgument(png)});
    const QImage gridded = QImage(pathArgument(png)).convertToFormat(QImage::Format_ARGB32);
    const QImage plain = read.convertToFormat(QImage::Format_ARGB32);
    int dotsOutside = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x) {
            const bool dot = (gridded.pixel(x, y) & 0xFFFFFFu) != (plain.pixel(x, y) & 0xFFFFFFu);
            dotsOutside += dot && !sampling.sampleAt(x, y);
            ASSERT_EQ(qAlpha(gridded.pixel(x, y)), dot ? 0xFF : qAlpha(plain.pixel(x, y))) << x << ", " << y;
        }
    if (c.kind == WorldProjection::Robinson) {
        EXPECT_GT(dotsOutside, 0) << "no dot falls beyond the world";
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, ProjectedPlacement,
                         ::testing::Values(ProjectedCase{"robinson", "10.5", "Robinson", "robin", WorldProjection::Robinson},
                                           ProjectedCase{"mollweide", "-75", "Mollweide", "moll", WorldProjection::Mollweide},
                                           ProjectedCase{"equal-earth", "-180", "Equal Earth", "eqearth",
                                                         WorldProjection::EqualEarth},
                                           ProjectedCase{"plate-carree", "33.25", "Equidistant Cylindrical", "eqc",
                                                         WorldProjection::PlateCarree}),
                         [](const auto& info) { return std::string(info.param.proj); });

// A world file, a .prj and GDAL's sidecar beside a BMP give GDAL the GeoTIFF's own
// placement; when the picture cannot be made, none is written.
TEST(WorldFile, PlacesABmpAsTheGeoTiffIsPlaced) {
    TempFolder folder;
    const QStringList common{"--size", "1024x512", "--centre", "0"};
    ASSERT_EQ(runRenderCommand(QStringList(common) << "--output" << "map.tif" << pathArgument(fullDatFile()),
                               folder.path()).exitCode, 0);
    ProcessResult run = runRenderCommand(
        QStringList(common) << "--world-file" << "--output" << "map.bmp" << pathArgument(fullDatFile()), folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(folder / "map.bpw"));
    EXPECT_TRUE(fs::exists(folder / "map.prj"));
    const Placement tif = placementOf(folder / "map.tif"), bmp = placementOf(folder / "map.bmp");
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(bmp.geoTransform[i], tif.geoTransform[i], 1e-12) << i;
    // GDAL finds the GeoTIFF's system beside the BMP, in its sidecar; the .prj names the
    // same, as GDAL and pyproj identify it.
    EXPECT_TRUE(bmp.wkt.contains(R"(ID["EPSG",4326])")) << bmp.wkt.toStdString();
    EXPECT_EQ(toolOutput("gdalsrsinfo", {"-o", "epsg", pathArgument(folder / "map.prj")}).trimmed(), "EPSG:4326");
    EXPECT_EQ(pyprojReading(folder / "map.prj"), "EPSG:4326");

    run = runRenderCommand({"--world-file", "--output", "lost.png", "missing.raw"}, folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(fs::exists(folder / "lost.png"));
    EXPECT_FALSE(fs::exists(folder / "lost.pgw"));
    EXPECT_FALSE(fs::exists(folder / "lost.prj"));
    EXPECT_FALSE(fs::exists(folder / "lost.png.aux.xml"));
}

// The curved maps' files name their systems as PROJ and GDAL read them back: the globe
// on its own sphere, with its centre latitude; Winkel Tripel with its standard parallel
// acos(2 / pi) written out (PROJ would read none as 0, another projection); Hammer, which
// GDAL has no GeoTIFF keys for, in the keys of a user-defined system with Esri's text.
// The globe is placed by its disc of the sphere's radius.
TEST(CurvedPlacement, TheFilesNameTheSystemAndPlaceTheMap) {
    struct Case {
        const char* projection;
        const char* centre;
        const char* method;
        const char* parameters;
    };
    for (const Case& c : {Case{"orthographic", "10.5/-45", "Orthographic", "[-45.0, 10.5, 0.0, 0.0]"},
                          Case{"winkel-tripel", "-75", "Winkel Tripel", "[-75.0, 50.4597762521898, 0.0, 0.0]"},
                          Case{"hammer", "180", "Hammer_Aitoff", "[0.0, 0.0, 180.0]"}}) {
        SCOPED_TRACE(c.projection);
        TempFolder folder;
        const QStringList common{"--size", "600x400", "--projection", c.projection, "--centre", c.centre};
        for (const char* output : {"map.tif", "map.png"}) {
            QStringList arguments = QStringList(common) << "--output" << output << pathArgument(fullWideFile());
            if (QString(output).endsWith("png")) arguments.prepend("--world-file");
            ProcessResult run = runRenderCommand(arguments, folder.path());
            ASSERT_EQ(run.exitCode, 0) << run.err;
        }
        const Placement tif = placementOf(folder / "map.tif"), png = placementOf(folder / "map.png");
        EXPECT_TRUE(tif.wkt.contains(QString(R"(METHOD["%1")").arg(c.method))) << tif.wkt.toStdString();
        EXPECT_TRUE(png.wkt.contains(QString(R"(METHOD["%1")").arg(c.method))) << png.wkt.toStdString();
        for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(png.geoTransform[i], tif.geoTransform[i], 1e-9) << i;
        const char* script = "import sys, pyproj; c = pyproj.CRS.from_wkt(open(sys.argv[1]).read()); "
                             "o = c.coordinate_operation; print(o.method_name, [p.value for p in o.params], "
                             "c.ellipsoid.semi_major_metre)";
        const QString reading =
            QString::fromUtf8(toolOutput("/usr/bin/python3", {"-c", script, pathArgument(folder / "map.prj")}).trimmed());
        const bool globe = std::string(c.projection) == "orthographic";
        EXPECT_EQ(reading, QString("%1 %2 %3").arg(c.method, c.parameters, globe ? "6371007.181" : "6378137.0"));
        if (globe) {
            const double pixel = 2 * 6371007.181 / 400;
            const std::array<double, 6> expected{-300 * pixel, pixel, 0, 200 * pixel, 0, -pixel};
            for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(tif.geoTransform[i], expected[i], 1e-6) << i;
        }
    }
}

// The world file's and the .prj file's names come from the picture's: beside a name
// that is only an extension too, and in the extension's case; GDAL's sidecar is the
// picture's name and ".aux.xml".
TEST(WorldFile, NamesFollowThePicture) {
    TempFolder folder;
    fs::create_directory(folder / "sub");
    const struct {
        const char* picture;
        std::vector<std::string> made;  // in the picture's folder
    } cases[] = {
        {".png", {".pgw", ".png", ".png.aux.xml", ".prj"}},
        {"sub/.bmp", {".bmp", ".bmp.aux.xml", ".bpw", ".prj"}},
        // GDAL looks for its sidecar by this name only.
        {"MAP.PNG", {"MAP.PGW", "MAP.PNG", "MAP.PNG.aux.xml", "MAP.PRJ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const fs::path picture = folder / c.picture;
        for (const auto& entry : fs::directory_iterator(picture.parent_path()))
            if (entry.is_regular_file()) fs::remove(entry.path());
        ProcessResult run = runRenderCommand(
            {"--size", "640x320", "--world-file", "--output", c.picture, pathArgument(fullWideFile())}, folder.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> made;
        for (const auto& entry : fs::directory_iterator(picture.parent_path()))
            if (entry.is_regular_file()) made.push_back(entry.path().filename().string());
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, c.made);
        // GDAL finds the sidecar by that name.
        const QString wkt = QJsonDocument::fromJson(toolOutput("gdalinfo", {"-json", pathArgument(picture)}))
                                .object()
                                .value("coordinateSystem")
                                .toObject()
                                .value("wkt")
                                .toString();
        EXPECT_TRUE(wkt.contains(R"(ID["EPSG",4326])")) << wkt.toStdString();
    }
}

}  // namespace
}  // namespace quorvel::test
