// The maps whose parallels curve (the globe, Winkel Tripel, Hammer), sampled pixel by
// pixel, against PROJ's own inverse of each pixel at the map's real centre.
#include "elevation_colour.h"
#include "image_surface.h"
#include "map_request.h"
#include "render_map.h"
#include "temp_folder.h"
#include "proj_reference.h"
#include "world_projection.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr WorldProjection Globe = WorldProjection::Orthographic;
constexpr WorldProjection WinkelTripel = WorldProjection::WinkelTripel;
constexpr WorldProjection Hammer = WorldProjection::Hammer;

// The world's outline at height y (metres): the |x| of the meridian 180 degrees from
// the centre there, found by halving along that meridian, whose y grows with latitude.
double outlineAt(const ProjReference& proj, double centre, double y) {
    double south = -90, north = 90;
    for (int i = 0; i < 100; ++i) {
        const double middle = (south + north) / 2;
        (proj.forward(centre + 180, middle).xy.y < y ? south : north) = middle;
    }
    return std::abs(proj.forward(centre + 180, (south + north) / 2).xy.x);
}

struct CurvedCase {
    WorldProjection projection;
    int width, height;
    double centre, latitude;
};

void PrintTo(const CurvedCase& c, std::ostream* os) {
    *os << infoOf(c.projection).name << ' ' << c.width << 'x' << c.height << " at " << c.centre << '/' << c.latitude;
}

int scrambled(int record, int cell) { return (record * 7919 + cell * 104729) % 15000 - 9000; }

// What PROJ makes of every pixel: outside the world (beyond the globe's disc, or beyond
// the outline of the world), or the record and cell nearest to its inverse.
struct Expected {
    int pixelsInside = 0;
    std::vector<int> samples;  // (record - 1) * 4321 + cell, or -1
    std::vector<double> fromHalf;  // how far the longitude's cell position lies from a half
};

Expected expectedOf(const CurvedCase& c, const ProjectedFit& fit) {
    const MapProjection map{c.projection, c.centre, c.latitude};
    const ProjReference proj(map);
    const bool globe = infoOf(c.projection).globe;
    Expected e;
    const auto w = static_cast<std::size_t>(c.width);
    std::vector<double> lon(w), lat(w);
    for (int y = 0; y < c.height; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            lon[x] = fit.pixelX(static_cast<int>(x));
            lat[x] = fit.pixelY(y);
        }
        proj.inverse(lon, lat);
        const double py = fit.pixelY(y), edge = globe ? 0.0 : outlineAt(proj, c.centre, py);
        for (std::size_t x = 0; x < w; ++x) {
            const double px = fit.pixelX(static_cast<int>(x));
            const bool inside = lon[x] != HUGE_VAL &&
                                (globe ? px * px + py * py <= GlobeRadius * GlobeRadius
                                       : std::abs(py) <= fit.yMax && std::abs(px) <= edge);
            if (!inside) {
                e.samples.push_back(-1);
                e.fromHalf.push_back(1);
                continue;
            }
            ++e.pixelsInside;
            const int record = std::clamp(nearestSampleIndex((90 - lat[x]) * 12), 0, 2159) + 1;
            const double position = (lon[x] + 180) * 12;
            const int cell = ((nearestSampleIndex(position) % 4320) + 4320) % 4320;
            e.samples.push_back((record - 1) * WideRecordValues + cell);
            e.fromHalf.push_back(std::abs(position - std::floor(position) - 0.5));
        }
    }
    return e;
}

class CurvedPixelByPixel : public ::testing::TestWithParam<CurvedCase> {};

// Each pixel against PROJ's inverse of its own centre at the map's own centre. The map
// takes its inverses at Greenwich and adds the centre, so a longitude that PROJ puts on a
// half between two cells (within a millionth of a cell) may fall the other way, and a
// pixel on the outline's very edge may be found inside by one rule and outside by the
// other: both are counted and allowed by the handful. Everything else agrees exactly.
TEST_P(CurvedPixelByPixel, EachPixelTakesTheSampleNearestItsOwnInverse) {
    const CurvedCase& c = GetParam();
    const MapProjection map{c.projection, c.centre, c.latitude};
    const ProjectedSampling sampling = sampleWorld(map, c.width, c.height, etopo5Shape(WideRowLayout));
    ASSERT_TRUE(sampling.curved());
    ASSERT_EQ(sampling.height(), c.height);
    const Expected e = expectedOf(c, sampling.fit());
    int ties = 0, edges = 0, wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x);
            const std::int32_t got = sampling.pixelRow(y)[static_cast<std::size_t>(x)];
            const int want = e.samples[i];
            if (got == want) continue;
            if ((got < 0) != (want < 0)) {
                ++edges;
            } else if (e.fromHalf[i] < 1e-6 && got / WideRecordValues == want / WideRecordValues &&
                       std::abs(std::remainder(got % WideRecordValues - want % WideRecordValues, 4320.0)) == 1) {
                ++ties;
            } else if (++wrong < 10) {
                ADD_FAILURE() << "pixel " << x << ", " << y << ": sample " << got << ", PROJ's " << want;
            }
        }
    std::cout << "[ ties     ] " << testing::PrintToString(c) << ": " << ties << " half-cell ties, " << edges
              << " on the outline, of " << e.pixelsInside << " pixels inside" << std::endl;
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(ties + edges, 8);
    // The world fills the picture's height or width, centred: the globe's disc is pi/4
    // of its square, Hammer's ellipse as much of its rectangle.
    EXPECT_GT(e.pixelsInside, 0.75 * std::min(c.width, c.height) * std::min(c.width, 2 * c.height) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, CurvedPixelByPixel,
    ::testing::Values(CurvedCase{Globe, 600, 600, 0, 0}, CurvedCase{Globe, 640, 480, 10.5, 45},
                      CurvedCase{Globe, 501, 501, 0, 90}, CurvedCase{Globe, 600, 600, -75, -90},
                      CurvedCase{Globe, 600, 600, 180, 20}, CurvedCase{Globe, 1080, 1080, -180, -33.75},
                      CurvedCase{WinkelTripel, 640, 320, 0, 0}, CurvedCase{WinkelTripel, 800, 400, 180, 0},
                      CurvedCase{WinkelTripel, 1280, 640, -75, 0}, CurvedCase{Hammer, 640, 320, 0, 0},
                      CurvedCase{Hammer, 801, 400, 180, 0}, CurvedCase{Hammer, 1200, 600, 10.5, 0},
                      CurvedCase{Hammer, 641, 321, -30, 0}, CurvedCase{Globe, 499, 501, 30, 0},
                      CurvedCase{WinkelTripel, 643, 17, 10.5, 0}),
    [](const auto& info) {
        std::string name = std::string(infoOf(info.param.projection).name) + "_" + std::to_string(info.index);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The globe shows the hemisphere about its centre and nothing beyond its horizon: the
// points 90 degrees from the centre lie on the disc's rim, those farther not on it.
TEST(Globe, ShowsTheNearHemisphereWithinItsDisc) {
    const MapProjection map{Globe, 30, 60};
    const int side = 401;
    const ProjectedSampling s = sampleWorld(map, side, side, etopo5Shape(WideRowLayout));
    EXPECT_EQ(s.fit().xMax, GlobeRadius);
    EXPECT_EQ(s.fit().scale, side / (2 * GlobeRadius));
    // The centre pixel is the centre's own cell; the corners lie off the globe.
    const auto middle = s.sampleAt(200, 200);
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->record, nearestSampleIndex(30 * 12.0) + 1);
    EXPECT_EQ(middle->cell, nearestSampleIndex(210 * 12.0));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{400, 0}, std::pair{0, 400}, std::pair{400, 400}})
        EXPECT_FALSE(s.sampleAt(x, y)) << x << ", " << y;
    // Along the row through the centre, the disc's rim: inside to the pixel whose centre
    // lies within the radius, outside from the next.
    for (int x = 0; x < side; ++x) {
        const bool within = std::abs(s.fit().pixelX(x)) <= GlobeRadius;
        EXPECT_EQ(s.sampleAt(x, 200).has_value(), within) << x;
    }
    // The pole itself (60 degrees up the globe, at its centre meridian) is shown; the
    // point opposite the centre is not anywhere: no pixel samples its cell's record.
    const ProjReference proj(map);
    const PJ_COORD pole = proj.forward(30, 90);
    EXPECT_NEAR(pole.xy.y, GlobeRadius * std::cos(60 * M_PI / 180), 1e-6);
    int farSide = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (const auto sample = s.sampleAt(x, y)) farSide += sample->record > (90 + 30 + 1) * 12;
    EXPECT_EQ(farSide, 0);
}

// The graticule of a curved map: every dot within half a pixel of PROJ's forward of its
// point; every point of the lines (each fifth of the spacing, the ends included) that the
// map shows has a dot on its pixel, and on the globe none of the far hemisphere shows,
// by the sphere's own geometry rather than by what PROJ refuses.
TEST(CurvedGraticule, DotsLieOnTheLinesAsProjForwardPutsThem) {
    const CurvedCase cases[] = {{Globe, 480, 480, 20, 30}, {Globe, 301, 301, -170, 90}, {Globe, 640, 640, 0, -45},
                                {WinkelTripel, 800, 500, 10.5, 0}, {Hammer, 640, 320, 180, 0}};
    for (const CurvedCase& c : cases) {
        for (const int spacing : {10, 30}) {
            SCOPED_TRACE(::testing::PrintToString(c) + " every " + std::to_string(spacing));
            const MapProjection map{c.projection, c.centre, c.latitude};
            const auto dots = worldGraticule(map, c.width, c.height, spacing);
            const ProjectedFit fit = fitWorld(map, c.width, c.height);
            const ProjReference proj(map);
            const bool globe = infoOf(c.projection).globe;
            // The cosine of a point's angle from the globe's centre: below 0 beyond the horizon.
            auto facing = [&](double lon, double lat) {
                const double d = M_PI / 180;
                return std::sin(c.latitude * d) * std::sin(lat * d) +
                       std::cos(c.latitude * d) * std::cos(lat * d) * std::cos((lon - c.centre) * d);
            };
            auto pixelOf = [&](double lon, double lat) {
                const PJ_COORD xy = proj.forward(lon, lat);
                return std::pair{xy.xy.x * fit.scale + c.width / 2.0, c.height / 2.0 - xy.xy.y * fit.scale};
            };
            std::set<std::pair<int, int>> pixels;
            for (const GraticuleDot& d : dots) {
                const auto [px, py] = pixelOf(d.at.longitude, d.at.latitude);
                EXPECT_LE(std::abs(px - (d.x + 0.5)), 0.5 + 1e-9) << d.at.longitude << ", " << d.at.latitude;
                EXPECT_LE(std::abs(py - (d.y + 0.5)), 0.5 + 1e-9) << d.at.longitude << ", " << d.at.latitude;
                if (globe) {
                    EXPECT_GT(facing(d.at.longitude, d.at.latitude), -1e-9) << d.at.longitude << ", " << d.at.latitude;
                }
                pixels.insert({d.x, d.y});
            }
            // Every point of every line, in fifths of the spacing.
            std::vector<GeoPoint> points;
            const double fifth = spacing / 5.0;
            for (int k = -90 / spacing + 1; k < 90 / spacing; ++k)
                for (double lon = std::ceil((c.centre - 180) / fifth) * fifth; lon <= c.centre + 180; lon += fifth)
                    points.push_back({lon, double(k * spacing)});
            for (double lon = std::ceil((c.centre - 180) / spacing) * spacing; lon <= c.centre + 180; lon += spacing)
                for (double lat = -90; lat <= 90; lat += fifth) points.push_back({lon, lat});
            int shown = 0;
            for (const GeoPoint& p : points) {
                if (globe && facing(p.longitude, p.latitude) < 1e-9) continue;
                const auto [px, py] = pixelOf(p.longitude, p.latitude);
                if (px < 0 || py < 0 || px >= c.width || py >= c.height) continue;
                ++shown;
                const int x = std::clamp(static_cast<int>(std::floor(px)), 0, c.width - 1),
                          y = std::clamp(static_cast<int>(std::floor(py)), 0, c.height - 1);
                // A point on a pixel boundary may be given to either pixel.
                bool found = pixels.count({x, y}) > 0;
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    for (int dy = -1; dy <= 1 && !found; ++dy)
                        found = pixels.count({x + dx, y + dy}) > 0 && std::abs(px - (x + dx + 0.5)) <= 0.5 + 1e-9 &&
                                std::abs(py - (y + dy + 0.5)) <= 0.5 + 1e-9;
                EXPECT_TRUE(found) << p.longitude << ", " << p.latitude;
            }
            EXPECT_GT(shown, 100);
        }
    }
}

// The drawing pass over a curved map: every pixel the colour of its own sample's height,
// the rest of the picture the back colour, over an earlier map so that none of it stays;
// shaded, flat ground keeps its colour bit for bit and the outside stays the back colour.
TEST(CurvedPass, DrawsEachPixelFromItsOwnSample) {
    test::TempFolder folder;
    struct Case {
        WorldProjection projection;
        int width, height;
        double centre, latitude;
        std::int16_t scheme;
    };
    const auto file = folder / "etopo5.raw";
    for (const Case& c : {Case{Globe, 480, 400, -75, 45, 2}, Case{WinkelTripel, 640, 320, 180, 0, 5},
                          Case{Hammer, 600, 300, 10.5, 0, 8}}) {
        SCOPED_TRACE(infoOf(c.projection).name);
        auto draw = [&](bool shaded) {
            MapRequest request{file, 0, 0, c.scheme, shaded, c.projection, c.centre};
            request.centreLatitude = c.latitude;
            request.width = c.width;
            request.height = c.height;
            MapSettings settings = settingsFor(request);
            EXPECT_TRUE(isProjectedMap(settings));
            auto surface = std::make_unique<ImageSurface>(c.width, c.height);
            MapSettings earlier = settingsFor({file, 0, 0, c.scheme});
            earlier.MapWidth = static_cast<std::int16_t>(c.width);
            MapRenderer(earlier, *surface).RenderMap();
            MapRenderer renderer(settings, *surface);
            renderer.RenderMap();
            EXPECT_TRUE(surface->errors().empty());
            EXPECT_TRUE(renderer.lastPassCompleted());
            return surface;
        };
        test::writeElevationFile(file, false, 2160, [](int, int) { return 1200; });
        const auto flat = draw(false), flatShaded = draw(true);
        EXPECT_TRUE(std::equal(flat->argbData(), flat->argbData() + c.width * c.height, flatShaded->argbData()));

        test::writeElevationFile(file, false, 2160, scrambled);
        const auto plain = draw(false), shaded = draw(true);
        const ProjectedSampling s =
            sampleWorld({c.projection, c.centre, c.latitude}, c.width, c.height, etopo5Shape(WideRowLayout));
        const ColourTable table(c.scheme, WideRowLayout);
        int wrong = 0, changed = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const auto sample = s.sampleAt(x, y);
                const std::uint32_t expected =
                    sample ? table[static_cast<std::int16_t>(scrambled(sample->record, sample->cell))] : PictureBackColour;
                wrong += plain->colourAt(x, y) != expected;
                if (!sample) wrong += shaded->colourAt(x, y) != PictureBackColour;
                changed += shaded->colourAt(x, y) != plain->colourAt(x, y);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(changed, c.width * c.height / 4);
    }
}

// The pointer readout of a curved map reads the sample behind the pixel, within half a
// cell of PROJ's inverse of the pixel at the map's own centre.
TEST(CurvedReadout, ReadsTheSampleBehindThePixel) {
    test::TempFolder folder;
    const auto file = folder / "etopo5.raw";
    test::writeElevationFile(file, false, 2160, scrambled);
    const MapSettings drawn = settingsFor({file, 0, 0, 2});
    const MapProjection map{Globe, 100, -20};
    const ProjectedSampling s = sampleWorld(map, 500, 500, drawn.Grid);
    const ProjectionTransform transform(map);
    for (auto [x, y] : {std::pair{250, 250}, std::pair{10, 250}, std::pair{249, 3}, std::pair{400, 380}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        const auto reading = readProjectedSampleAt(drawn, s, x, y);
        ASSERT_TRUE(reading);
        const auto where = transform.inverse({s.fit().pixelX(x), s.fit().pixelY(y)});
        ASSERT_TRUE(where);
        EXPECT_LE(std::abs(reading->latitudeMinutes / 60.0 - where->latitude), 1 / 24.0 + 1e-9);
        EXPECT_LE(std::abs(std::remainder(reading->longitudeMinutes / 60.0 - where->longitude, 360.0)), 1 / 24.0 + 1e-9);
        const ProjectedSample sample = *s.sampleAt(x, y);
        EXPECT_EQ(reading->height, static_cast<std::int16_t>(scrambled(sample.record, sample.cell)));
    }
    EXPECT_FALSE(readProjectedSampleAt(drawn, s, 0, 0));  // off the globe
}

// Only the globe turns towards a pole; a latitude beyond one is no centre.
TEST(CurvedProjections, TakeALatitudeForTheGlobeOnly) {
    EXPECT_EQ(projDefinition({Globe, -75.5, 90}), "+proj=ortho +lat_0=90 +lon_0=-75.5 +R=6371007.181");
    EXPECT_EQ(projDefinition({WinkelTripel, 10.5}), "+proj=wintri +lon_0=10.5 +datum=WGS84");
    EXPECT_EQ(projDefinition({Hammer, -0.0}), "+proj=hammer +lon_0=0 +datum=WGS84");
    EXPECT_THROW(ProjectionTransform({Hammer, 0, 10}), std::invalid_argument);
    EXPECT_THROW(ProjectionTransform({Globe, 0, 90.5}), std::invalid_argument);
    EXPECT_NO_THROW(ProjectionTransform({Globe, 180, -90}));
    for (const auto& info : WorldProjections)
        EXPECT_EQ(info.straightParallels, info.projection != Globe && info.projection != WinkelTripel &&
                                              info.projection != Hammer)
            << info.name;
}

}  // namespace
}  // namespace quorvel
