#include "comma_locale.h"
#include "elevation_colour.h"
#include "grid_overlay.h"
#include "image_surface.h"
#include "map_request.h"
#include "recording_surface.h"
#include "render_map.h"
#include "temp_folder.h"
#include "proj_reference.h"
#include "world_projection.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr WorldProjection PlateCarree = WorldProjection::PlateCarree;
constexpr WorldProjection Robinson = WorldProjection::Robinson;
constexpr WorldProjection Mollweide = WorldProjection::Mollweide;
constexpr WorldProjection EqualEarth = WorldProjection::EqualEarth;
constexpr WorldProjection AllProjections[] = {PlateCarree, Robinson, Mollweide, EqualEarth};
constexpr double Centres[] = {0.0, 180.0, -180.0, 10.5, -75.0};


std::string nameOf(const MapProjection& map) {
    return std::string(infoOf(map.projection).name) + " at " + std::to_string(map.centre);
}

TEST(MapProjection, NamesDefinitionsAndTheClassicMaps) {
    EXPECT_EQ(projDefinition({Robinson, 10.5}), "+proj=robin +lon_0=10.5 +datum=WGS84");
    EXPECT_EQ(projDefinition({EqualEarth, -75}), "+proj=eqearth +lon_0=-75 +datum=WGS84");
    EXPECT_EQ(projDefinition({PlateCarree, -0.0}), "+proj=eqc +lon_0=0 +datum=WGS84");
    // Every digit of the centre reaches PROJ.
    EXPECT_EQ(projDefinition({Mollweide, 0.1}), "+proj=moll +lon_0=0.10000000000000001 +datum=WGS84");
    for (const auto& info : WorldProjections) EXPECT_EQ(projectionNamed(info.name), info.projection);
    EXPECT_FALSE(projectionNamed("Robinson"));
    EXPECT_FALSE(projectionNamed(""));

    EXPECT_EQ(classicMeridianMode({PlateCarree, 180}), 0);
    EXPECT_EQ(classicMeridianMode({PlateCarree, 0}), 1);
    EXPECT_EQ(classicMeridianMode({PlateCarree, -0.0}), 1);
    EXPECT_FALSE(classicMeridianMode({PlateCarree, -180}));
    EXPECT_FALSE(classicMeridianMode({PlateCarree, 10.5}));
    EXPECT_FALSE(classicMeridianMode({Robinson, 0}));

    for (double c : {-180.0, 180.0, 0.0, 10.5}) EXPECT_TRUE(isCentreLongitude(c)) << c;
    for (double c : {-180.000001, 180.5, std::nan(""), HUGE_VAL}) EXPECT_FALSE(isCentreLongitude(c)) << c;
    EXPECT_THROW(ProjectionTransform({Robinson, 181}), std::invalid_argument);
    EXPECT_THROW(fitWorld({Robinson, 0}, 0, 10), std::invalid_argument);
}

// The window runs in the user's locale, which Qt sets: a decimal comma must not reach
// PROJ, which would take a centre of 10.5 as 10.
TEST(MapProjection, ADecimalCommaLocaleReachesProjWithAPoint) {
    test::TempFolder folder;
    const auto german = test::commaLocale(folder.path());
    if (!german) GTEST_SKIP() << "no de_DE.UTF-8 locale could be built with localedef (Debian's locales)";
    MapSettings settings;
    settings.MapWidth = 640;
    const MapProjection map{Robinson, 10.5};
    ImageSurface inC(640, 320), inGerman(640, 320);
    layGrid(settings, inC, 0, map);

    ::setenv("LOCPATH", german->folder.c_str(), 1);
    ASSERT_TRUE(std::setlocale(LC_ALL, german->name.c_str()));
    struct Restore {
        ~Restore() {
            std::setlocale(LC_ALL, "C");
            ::unsetenv("LOCPATH");
        }
    } restore;
    EXPECT_EQ(projDefinition(map), "+proj=robin +lon_0=10.5 +datum=WGS84");
    layGrid(settings, inGerman, 0, map);
    EXPECT_TRUE(std::equal(inC.argbData(), inC.argbData() + 640 * 320, inGerman.argbData()));
}

// xMax from the edge meridian, yMax from the pole, the smaller of the two scales; the
// picture's geotransform follows from it.
TEST(WorldFit, FitsTheWorldIntoThePicture) {
    for (WorldProjection projection : AllProjections)
        for (double centre : Centres) {
            const MapProjection map{projection, centre};
            SCOPED_TRACE(nameOf(map));
            const ProjReference proj(map);
            const double xMax = std::abs(proj.forward(centre + 180, 0).xy.x), yMax = proj.forward(centre, 90).xy.y;
            const ProjectedFit fit = fitWorld(map, 1024, 512);
            EXPECT_EQ(fit.xMax, xMax);
            EXPECT_EQ(fit.yMax, yMax);
            EXPECT_EQ(fit.scale, std::min(1024 / (2 * xMax), 512 / (2 * yMax)));
            const auto t = fit.geoTransform();
            EXPECT_DOUBLE_EQ(t[0], -512 / fit.scale);
            EXPECT_DOUBLE_EQ(t[1], 1 / fit.scale);
            EXPECT_DOUBLE_EQ(t[3], 256 / fit.scale);
            EXPECT_DOUBLE_EQ(t[5], -1 / fit.scale);
            EXPECT_EQ(t[2], 0.0);
            EXPECT_EQ(t[4], 0.0);
            EXPECT_DOUBLE_EQ(fit.pixelX(0), t[0] + t[1] / 2);
            EXPECT_DOUBLE_EQ(fit.pixelY(0), t[3] + t[5] / 2);
        }
    // A 2:1 picture: Robinson is narrower than 2:1 and fills the height, Equal Earth
    // wider and fills the width.
    const ProjectedFit robinson = fitWorld({Robinson, 0}, 640, 320), equalEarth = fitWorld({EqualEarth, 0}, 640, 320);
    EXPECT_DOUBLE_EQ(robinson.yMax * robinson.scale, 160);
    EXPECT_LT(robinson.xMax * robinson.scale, 320);
    EXPECT_DOUBLE_EQ(equalEarth.xMax * equalEarth.scale, 320);
    EXPECT_LT(equalEarth.yMax * equalEarth.scale, 160);
}

// What PROJ makes of one pixel by the rules of the map: outside, or a record and cell.
struct PixelSample {
    bool inside;
    int record;
    int cell;
    double cellPosition;  // where between the cells PROJ put it
};

struct SamplingCase {
    WorldProjection projection;
    int width;
    double centre;
    std::int16_t layout;
};

void PrintTo(const SamplingCase& c, std::ostream* os) {
    *os << infoOf(c.projection).name << ' ' << c.width << " at " << c.centre << (c.layout ? " dat" : " wide");
}

class PixelByPixel : public ::testing::TestWithParam<SamplingCase> {};

// Every pixel of the map against PROJ's inverse of that pixel's own centre. A row's
// latitude and scale come from one inverse each, so a position that PROJ puts on a half
// between two cells (within a billionth) may land a hair the other side of it: such
// flips are counted and allowed by the handful. Everything else agrees exactly.
TEST_P(PixelByPixel, EachPixelTakesTheSampleNearestItsInverse) {
    const SamplingCase& c = GetParam();
    const MapProjection map{c.projection, c.centre};
    const int width = c.width, height = c.width / 2;
    const ProjectedSampling sampling = sampleWorld(map, width, height, etopo5Shape(c.layout));
    ASSERT_EQ(sampling.rows().size(), static_cast<std::size_t>(height));
    const ProjectedFit& fit = sampling.fit();
    const ProjReference proj(map);

    int flips = 0, insideFlips = 0, wrong = 0, insidePixels = 0;
    std::vector<std::int16_t> rowCells(static_cast<std::size_t>(width));
    std::vector<double> lon(static_cast<std::size_t>(width)), lat(static_cast<std::size_t>(width));
    int lastRecord = 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            lon[static_cast<std::size_t>(x)] = fit.pixelX(x);
            lat[static_cast<std::size_t>(x)] = fit.pixelY(y);
        }
        proj.inverse(lon, lat);
        sampling.fillRowCells(y, rowCells);
        const ProjectedRow& row = sampling.rows()[static_cast<std::size_t>(y)];
        if (row.record) {
            EXPECT_GE(row.record, lastRecord) << "row " << y;  // one record a row, in order
            lastRecord = row.record;
        }
        for (int x = 0; x < width; ++x) {
            const double lo = lon[static_cast<std::size_t>(x)], la = lat[static_cast<std::size_t>(x)];
            const bool inside = std::abs(fit.pixelY(y)) <= fit.yMax && lo != HUGE_VAL && std::abs(lo - c.centre) <= 180 &&
                                std::abs(la) <= 90;
            const std::int16_t cell = rowCells[static_cast<std::size_t>(x)];
            EXPECT_EQ(cell, sampling.cellAt(x, y));
            if (inside != (cell != OutsideWorld)) {
                ++insideFlips;
                continue;
            }
            if (!inside) continue;
            ++insidePixels;
            const double latPosition = (90 - la) * 12;
            if (row.record != std::clamp(nearestSampleIndex(latPosition), 0, 2159) + 1) {
                ++wrong;
                ADD_FAILURE() << "pixel " << x << ", " << y << ": record " << row.record << ", PROJ's latitude " << la;
                continue;
            }
            const double position = (c.layout == DatRowLayout ? lo : lo + 180) * 12;
            const int expected = ((nearestSampleIndex(position) % 4320) + 4320) % 4320;
            if (cell == expected) continue;
            const double fromHalf = std::abs(position - std::floor(position) - 0.5);
            if (fromHalf < 1e-6 && (cell == (expected + 1) % 4320 || (cell + 1) % 4320 == expected)) {
                ++flips;
            } else {
                ++wrong;
                if (wrong < 10)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": cell " << cell << ", PROJ's " << expected
                                  << " at position " << position;
            }
        }
    }
    std::cout << "[ flips    ] " << testing::PrintToString(c) << ": " << flips << " half-cell flips, " << insideFlips
              << " at the world's edge, of " << insidePixels << " pixels inside" << std::endl;
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(flips + insideFlips, 8);
    // The world fills the picture's height or its width, and is centred.
    EXPECT_GT(insidePixels, width * height / 2);
}

std::vector<SamplingCase> samplingCases() {
    std::vector<SamplingCase> cases;
    for (WorldProjection projection : AllProjections) {
        for (double centre : Centres) cases.push_back({projection, 640, centre, WideRowLayout});
        cases.push_back({projection, 1200, -75, DatRowLayout});
        cases.push_back({projection, 4320, 10.5, WideRowLayout});
    }
    // An odd width has a pixel column on the centre meridian itself.
    cases.push_back({Mollweide, 641, 10.5, DatRowLayout});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Maps, PixelByPixel, ::testing::ValuesIn(samplingCases()), [](const auto& info) {
    std::string name = std::string(infoOf(info.param.projection).name) + "_" + std::to_string(info.param.width) + "_" +
                       std::to_string(static_cast<int>(info.param.centre * 10)) +
                       (info.param.layout == DatRowLayout ? "_dat" : "_wide");
    std::replace(name.begin(), name.end(), '-', 'm');
    return name;
});

// The plate carree at centre 10.5 puts every pixel exactly on a half between two cells
// and two records: the higher index each time, however PROJ's digits fall.
TEST(ProjectedSampling, AnExactHalfTakesTheHigherIndex) {
    const ProjectedSampling s = sampleWorld({PlateCarree, 10.5}, 4320, 2160, etopo5Shape(WideRowLayout));
    // Pixel 0 lies at 169.5W + 1/24 degree, the half between cells 126 and 127.
    for (int x : {0, 1, 2000, 4319}) EXPECT_EQ(s.cellAt(x, 0), (127 + x) % 4320) << x;
    for (int y : {0, 1, 1000, 2158}) EXPECT_EQ(s.rows()[static_cast<std::size_t>(y)].record, y + 2) << y;
    EXPECT_EQ(s.rows().back().record, 2160);
    EXPECT_DOUBLE_EQ(s.cellStepAt(500), 1.0);
}

// A made-up grid of one-degree cells at two pixels a cell: pixel x lies at
// 180W + (x + 0.5) / 2 degrees, nearest cell x / 2 rounded up, round the seam to cell 0;
// the rows likewise, down to the grid's last record.
TEST(ProjectedSampling, AOneDegreeGridSamplesItsOwnCellsAndRecords) {
    const GridShape grid{.columns = 360,
                         .rows = 180,
                         .recordValues = 361,
                         .firstLongitude = -180.0,
                         .firstLatitude = 90.0,
                         .cellsPerDegree = 1.0,
                         .registration = GridRegistration::GridLines,
                         .wraps = true,
                         .layout = WideRowLayout};
    const ProjectedSampling s = sampleWorld({PlateCarree, 0.0}, 720, 360, grid);
    for (int x : {0, 1, 2, 359, 718, 719}) EXPECT_EQ(s.cellAt(x, 0), (x + 1) / 2 % 360) << x;
    for (int y : {0, 1, 2, 200, 357}) EXPECT_EQ(s.rows()[static_cast<std::size_t>(y)].record, (y + 1) / 2 + 1) << y;
    EXPECT_EQ(s.rows().back().record, 180);
    EXPECT_DOUBLE_EQ(s.cellStepAt(100), 0.5);
}

// Equal Earth's inverse finds a latitude a hair short of the pole above its pole lines;
// those rows still lie outside the world.
TEST(ProjectedSampling, RowsBeyondThePoleLinesAreOutside) {
    const MapProjection map{EqualEarth, 0};
    const ProjectedSampling s = sampleWorld(map, 640, 320, etopo5Shape(WideRowLayout));
    const ProjectedFit& fit = s.fit();
    ASSERT_GT(fit.pixelY(0), fit.yMax);
    std::vector<double> x{0.0}, y{fit.pixelY(0)};
    ProjReference(map).inverse(x, y);
    EXPECT_GT(y[0], 89.9999);
    int outsideRows = 0;
    for (std::size_t row = 0; row < s.rows().size(); ++row) {
        const bool beyond = std::abs(fit.pixelY(static_cast<int>(row))) > fit.yMax;
        EXPECT_EQ(s.rows()[row].record == 0, beyond) << row;
        outsideRows += beyond;
        if (!beyond) continue;
        for (int column = 0; column < 640; ++column) EXPECT_EQ(s.cellAt(column, static_cast<int>(row)), OutsideWorld);
    }
    EXPECT_GT(outsideRows, 0);
    EXPECT_FALSE(s.sampleAt(320, 0));
    EXPECT_EQ(s.cellAt(-1, 160), OutsideWorld);
    EXPECT_EQ(s.cellAt(640, 160), OutsideWorld);
    EXPECT_EQ(s.cellAt(10, 320), OutsideWorld);
}

struct GraticuleCase {
    WorldProjection projection;
    double centre;
    int spacing;
    int width;
};

class Graticule : public ::testing::TestWithParam<GraticuleCase> {};

// Every dot lies on its parallel or meridian as PROJ projects it, within half a pixel;
// the lines are the multiples of the spacing, Greenwich among them, dotted every fifth
// of the spacing, with end dots at the world's edges and poles.
TEST_P(Graticule, DotsLieOnTheProjectedParallelsAndMeridians) {
    const GraticuleCase& c = GetParam();
    const MapProjection map{c.projection, c.centre};
    const int width = c.width, height = c.width / 2;
    const auto dots = worldGraticule(map, width, height, c.spacing);
    const ProjectedFit fit = fitWorld(map, width, height);
    const ProjReference proj(map);

    std::set<std::pair<int, int>> pixels;
    std::set<double> parallels, meridians;
    const double fifth = c.spacing / 5.0;
    for (const GraticuleDot& d : dots) {
        ASSERT_TRUE(pixels.insert({d.x, d.y}).second) << "pixel given twice: " << d.x << ", " << d.y;
        const PJ_COORD xy = proj.forward(d.at.longitude, d.at.latitude);
        EXPECT_LE(std::abs(xy.xy.x * fit.scale + width / 2.0 - (d.x + 0.5)), 0.5 + 1e-9) << d.at.longitude;
        EXPECT_LE(std::abs(height / 2.0 - xy.xy.y * fit.scale - (d.y + 0.5)), 0.5 + 1e-9) << d.at.latitude;
        EXPECT_LE(std::abs(d.at.longitude - c.centre), 180.0);
        const bool onParallel = std::fmod(d.at.latitude, c.spacing) == 0 && std::abs(d.at.latitude) < 90;
        const bool onMeridian = std::fmod(d.at.longitude, c.spacing) == 0;
        ASSERT_TRUE(onParallel || onMeridian) << d.at.latitude << ", " << d.at.longitude;
        if (onParallel) {
            parallels.insert(d.at.latitude);
            const bool edge = std::abs(d.at.longitude - c.centre) == 180;
            EXPECT_EQ(d.colour, edge ? GridEndColour : GridDotColour);
            if (!edge) {
                EXPECT_EQ(std::fmod(d.at.longitude, fifth), 0.0) << d.at.longitude;
            }
        } else {
            meridians.insert(d.at.longitude);
            EXPECT_EQ(d.colour, std::abs(d.at.latitude) == 90 ? GridEndColour : GridDotColour);
            EXPECT_NEAR(std::remainder(d.at.latitude, fifth), 0.0, 1e-12) << d.at.latitude;
        }
    }
    EXPECT_EQ(parallels.size(), static_cast<std::size_t>(180 / c.spacing - 1));
    EXPECT_EQ(*parallels.begin(), -90 + c.spacing);
    EXPECT_TRUE(meridians.count(0.0));
    for (double m : meridians) EXPECT_LE(std::abs(m - c.centre), 180.0);
    const double westmost = std::ceil((c.centre - 180) / c.spacing) * c.spacing;
    EXPECT_EQ(*meridians.begin(), westmost);
    EXPECT_EQ(static_cast<int>(meridians.size()),
              static_cast<int>(std::floor((c.centre + 180) / c.spacing) - westmost / c.spacing) + 1);
    // Each parallel has its two end dots on the world's edges.
    int ends = 0;
    for (const GraticuleDot& d : dots) ends += d.colour == GridEndColour && std::abs(d.at.latitude) != 90;
    EXPECT_EQ(ends, 2 * static_cast<int>(parallels.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Maps, Graticule,
    ::testing::Values(GraticuleCase{Robinson, 0, 10, 640}, GraticuleCase{Robinson, -75, 30, 1024},
                      GraticuleCase{Mollweide, 10.5, 10, 1600}, GraticuleCase{Mollweide, 180, 30, 640},
                      GraticuleCase{EqualEarth, -180, 10, 4320}, GraticuleCase{EqualEarth, 10.5, 30, 800},
                      GraticuleCase{PlateCarree, 10.5, 10, 1200}, GraticuleCase{PlateCarree, -75, 30, 640}));

TEST(Graticule, TakesOnlyASpacingThatDividesNinety) {
    EXPECT_THROW(worldGraticule({Robinson, 0}, 640, 320, 0), std::invalid_argument);
    EXPECT_THROW(worldGraticule({Robinson, 0}, 640, 320, 25), std::invalid_argument);
    EXPECT_NO_THROW(worldGraticule({Robinson, 0}, 640, 320, 45));
}

int scrambled(int record, int cell) { return (record * 7919 + cell * 104729) % 15000 - 9000; }

// The pointer's pixel gives the sample that coloured it: its place, within half a cell
// of the pixel's inverse-projected position, and its height from the file; nothing
// outside the world, and nothing once the file is gone.
TEST(ProjectedReadout, ReadsTheSampleBehindThePixel) {
    test::TempFolder folder;
    for (bool dat : {false, true}) {
        const auto file = folder / (dat ? "etopo5.dat" : "etopo5.raw");
        test::writeElevationFile(file, dat, 2160, scrambled);
        const MapSettings drawn = settingsFor({file, sizeEntryOfWidth(800), 0, 2});
        const MapProjection map{Mollweide, -75};
        const ProjectedSampling s = sampleWorld(map, 800, 400, drawn.Grid);
        const ProjectionTransform transform(map);
        for (auto [x, y] : {std::pair{400, 200}, std::pair{10, 200}, std::pair{399, 3}, std::pair{700, 330}}) {
            SCOPED_TRACE(testing::Message() << (dat ? "dat " : "wide ") << x << ", " << y);
            const auto reading = readProjectedSampleAt(drawn, s, x, y);
            ASSERT_TRUE(reading);
            const auto where = transform.inverse({s.fit().pixelX(x), s.fit().pixelY(y)});
            ASSERT_TRUE(where);
            EXPECT_LE(std::abs(reading->latitudeMinutes / 60.0 - where->latitude), 1 / 24.0 + 1e-9);
            EXPECT_LE(std::abs(std::remainder(reading->longitudeMinutes / 60.0 - where->longitude, 360.0)),
                      1 / 24.0 + 1e-9);
            const ProjectedSample sample = *s.sampleAt(x, y);
            const int value = scrambled(sample.record, sample.cell);
            EXPECT_EQ(reading->height, static_cast<std::int16_t>(value));
        }
        EXPECT_FALSE(readProjectedSampleAt(drawn, s, 0, 0));      // a corner, off the world
        EXPECT_FALSE(readProjectedSampleAt(drawn, s, 400, 400));  // below the picture
        std::filesystem::remove(file);
        EXPECT_FALSE(readProjectedSampleAt(drawn, s, 400, 200));
    }
}

// The drawing pass's projected map against PROJ, pixel by pixel, over an earlier map:
// each pixel inside the world has the colour of the sample nearest to PROJ's inverse of
// its centre, every other the picture's back colour, so nothing of the earlier map
// stays.
struct DrawnCase {
    WorldProjection projection;
    int width;
    double centre;
    bool dat;
    std::int16_t scheme;
};

TEST(ProjectedPass, DrawsEachPixelFromTheSampleNearestItsInverse) {
    test::TempFolder folder;
    const DrawnCase cases[] = {
        {Robinson, 640, -75, false, 2},  {Mollweide, 800, 10.5, true, 5},   {EqualEarth, 1024, 180, false, 8},
        {PlateCarree, 640, -179.75, true, 2}, {PlateCarree, 800, 10.5, false, 1}, {Robinson, 1200, 0, true, 7},
    };
    for (const DrawnCase& c : cases) {
        const MapProjection map{c.projection, c.centre};
        SCOPED_TRACE(nameOf(map) + " " + std::to_string(c.width) + (c.dat ? " dat" : " wide"));
        const auto file = folder / (c.dat ? "etopo5.dat" : "etopo5.raw");
        test::writeElevationFile(file, c.dat, 2160, scrambled);
        MapRequest request{file, sizeEntryOfWidth(static_cast<std::int16_t>(c.width)), 0, c.scheme, false,
                           c.projection, c.centre};
        MapSettings settings = settingsFor(request);
        ASSERT_TRUE(isProjectedMap(settings));
        const int width = c.width, height = c.width / 2;
        ImageSurface surface(width, height);
        // The earlier map: the plate carree of the same file.
        MapSettings earlier = settingsFor({file, request.sizeEntry, 0, c.scheme});
        MapRenderer(earlier, surface).RenderMap();
        MapRenderer renderer(settings, surface);
        renderer.RenderMap();
        ASSERT_TRUE(surface.errors().empty()) << surface.errors().front();
        ASSERT_TRUE(renderer.lastPassCompleted());
        ASSERT_TRUE(renderer.projectedSampling());
        EXPECT_EQ(surface.progress(), " 100% completed");

        const ColourTable table(c.scheme, settings.FileLayout);
        const ProjReference proj(map);
        const ProjectedFit fit = renderer.projectedSampling()->fit();
        std::vector<double> lon(static_cast<std::size_t>(width)), lat(static_cast<std::size_t>(width));
        int wrong = 0, outside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                lon[static_cast<std::size_t>(x)] = fit.pixelX(x);
                lat[static_cast<std::size_t>(x)] = fit.pixelY(y);
            }
            proj.inverse(lon, lat);
            for (int x = 0; x < width; ++x) {
                const double lo = lon[static_cast<std::size_t>(x)], la = lat[static_cast<std::size_t>(x)];
                const bool inside = std::abs(fit.pixelY(y)) <= fit.yMax && lo != HUGE_VAL &&
                                    std::abs(lo - c.centre) <= 180 && std::abs(la) <= 90;
                std::uint32_t expected = PictureBackColour;
                if (inside) {
                    const int record = std::clamp(nearestSampleIndex((90 - la) * 12), 0, 2159) + 1;
                    const int cell = ((nearestSampleIndex((c.dat ? lo : lo + 180) * 12) % 4320) + 4320) % 4320;
                    const int value = scrambled(record, cell);
                    // The dat layout's file holds each value byte-swapped, as the table reads it.
                    const auto stored = static_cast<std::int16_t>(
                        c.dat ? SwapBytes16(static_cast<std::int16_t>(value)) : static_cast<std::int16_t>(value));
                    expected = table[stored];
                } else {
                    ++outside;
                }
                if (surface.colourAt(x, y) != expected && ++wrong < 10)
                    ADD_FAILURE() << "pixel " << x << ", " << y << (inside ? " inside" : " outside");
            }
        }
        EXPECT_EQ(wrong, 0);
        // Only the plate carree fills its whole picture.
        EXPECT_EQ(outside == 0, c.projection == PlateCarree) << outside;
    }
}

// A pass over a file cut short while it is drawn shows the reading error and stops
// there, the commands left as the drawing set them, the rows drawn before it kept.
TEST(ProjectedPass, StopsAtTheFirstRecordItCannotRead) {
    test::TempFolder folder;
    const auto file = folder / "etopo5.raw";
    test::writeElevationFile(file, false, 2160, scrambled);
    MapSettings settings = settingsFor({file, sizeEntryOfWidth(640), 0, 0, false, Robinson, -75.0});
    test::RecordingSurface surface(640, 320);
    surface.atFirstEvents([&] { std::filesystem::resize_file(file, 100 * WideRecordLength); });
    MapRenderer renderer(settings, surface);
    renderer.drawMap();
    ASSERT_EQ(surface.errors().size(), 1u);
    EXPECT_FALSE(renderer.lastPassCompleted());
    for (const std::string& call : surface.stateCalls()) EXPECT_EQ(call.find(" true"), std::string::npos) << call;
    // Rows of records 1 to 100, their outside pixels as well, then nothing more.
    ASSERT_FALSE(surface.plots().empty());
    EXPECT_EQ(surface.plots().size() % 640, 0u);
    EXPECT_LT(surface.plots().back().y, 20.0f);
}

// Shaded, a projected map keeps its outline: the pixels beyond the world in the back
// colour, flat ground in its colour bit for bit, and only ground that rises shaded.
TEST(ProjectedPass, ShadesTheWorldAndNothingBeyondIt) {
    test::TempFolder folder;
    const auto file = folder / "etopo5.raw";
    auto draw = [&](bool shaded) {
        MapSettings settings = settingsFor({file, sizeEntryOfWidth(800), 0, 2, shaded, EqualEarth, -75.0});
        auto surface = std::make_unique<ImageSurface>(800, 400);
        MapRenderer(settings, *surface).RenderMap();
        EXPECT_TRUE(surface->errors().empty());
        return surface;
    };
    test::writeElevationFile(file, false, 2160, [](int, int) { return 1200; });
    const auto flat = draw(false), flatShaded = draw(true);
    EXPECT_TRUE(std::equal(flat->argbData(), flat->argbData() + 800 * 400, flatShaded->argbData()));
    test::writeElevationFile(file, false, 2160, scrambled);
    const auto plain = draw(false), shaded = draw(true);
    const ProjectedSampling sampling = sampleWorld({EqualEarth, -75.0}, 800, 400, etopo5Shape(WideRowLayout));
    int changed = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x) {
            const bool inside = sampling.cellAt(x, y) != OutsideWorld;
            if (!inside) {
                EXPECT_EQ(shaded->colourAt(x, y), PictureBackColour) << x << ", " << y;
            }
            changed += shaded->colourAt(x, y) != plain->colourAt(x, y);
        }
    EXPECT_GT(changed, 800 * 400 / 4);
}

// Add Grid over a projected map plots the graticule's dots, and nothing else; over the
// plate carree of a centre meridian entry, the grid it always laid.
TEST(ProjectedGrid, PlotsTheGraticuleOfTheMapDrawn) {
    for (std::int16_t entry : {std::int16_t{0}, std::int16_t{1}}) {
        MapSettings settings;
        settings.MapWidth = 800;
        const MapProjection map{Mollweide, 10.5};
        ImageSurface surface(800, 400);
        layGrid(settings, surface, entry, map);
        const auto dots = worldGraticule(map, 800, 400, 360 / GridSpacings[static_cast<std::size_t>(entry)].divisions);
        std::set<std::pair<int, int>> onDots;
        for (const GraticuleDot& d : dots) {
            onDots.insert({d.x, d.y});
            EXPECT_EQ(surface.colourAt(d.x, d.y), d.colour);
        }
        int changed = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 800; ++x)
                if (surface.colourAt(x, y) != PictureBackColour) {
                    ++changed;
                    EXPECT_TRUE(onDots.count({x, y})) << x << ", " << y;
                }
        EXPECT_EQ(changed, static_cast<int>(dots.size()));
        EXPECT_EQ(settings.GridDivisions, GridSpacings[static_cast<std::size_t>(entry)].divisions);
    }
    for (double centre : {180.0, 0.0}) {
        MapSettings settings;
        settings.MapWidth = 640;
        ImageSurface classic(640, 320), drawnAs(640, 320);
        layGrid(settings, classic, 0);
        layGrid(settings, drawnAs, 0, {PlateCarree, centre});
        EXPECT_TRUE(std::equal(classic.argbData(), classic.argbData() + 640 * 320, drawnAs.argbData())) << centre;
    }
}

}  // namespace
}  // namespace quorvel
