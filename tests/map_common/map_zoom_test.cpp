/*
 * Checks the arithmetic that moves a map's region about: finding the point under a pixel, zooming
 * in and out, panning, and writing a region as text or reading it back. A region is given as west,
 * east, south, north in degrees, and an east below its west means that it crosses the
 * antimeridian. Most tests run a table of cases against two grids, one that goes round the globe
 * and one that covers a small area, because the limits on a region differ between them. Expected
 * regions are compared edge by edge through one shared helper.
 */
#include "grid_geometry.h"
#include "map_zoom.h"
#include "region_sampling.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

// A one-degree grid of cell-centred values once round the globe.
constexpr GridShape World{.columns = 360,
                          .rows = 180,
                          .recordValues = 360,
                          .firstLongitude = -179.5,
                          .firstLatitude = 89.5,
                          .cellsPerDegree = 1,
                          .registration = GridRegistration::CellCentred,
                          .wraps = true,
                          .layout = WideRowLayout};

// A quarter-degree grid of cell-centred values over 5E..15E, 45N..50N.
constexpr GridShape Regional{.columns = 40,
                             .rows = 20,
                             .recordValues = 40,
                             .firstLongitude = 5.125,
                             .firstLatitude = 49.875,
                             .cellsPerDegree = 4,
                             .registration = GridRegistration::CellCentred,
                             .wraps = false,
                             .layout = WideRowLayout};

// Edges are compared as plain numbers, so 190 does not match -170 although both name the same
// meridian. The cases therefore also fix which form of a longitude is returned.
void expectRegion(const GeoRegion& expected, const GeoRegion& actual) {
    EXPECT_NEAR(expected.west, actual.west, 1e-9);
    EXPECT_NEAR(expected.east, actual.east, 1e-9);
    EXPECT_NEAR(expected.south, actual.south, 1e-9);
    EXPECT_NEAR(expected.north, actual.north, 1e-9);
}

// Pixel rows count down from the north edge. Pixel 500, 250 of a 1000 by 500 picture is half way
// along both sides: 10 + 10 / 2 = 15 east and 45 - 5 / 2 = 42.5 north.
TEST(MapZoom, PointUnderPixel) {
    const GeoRegion region{10, 20, 40, 45};
    const GeoPoint corner = regionPointAt(region, 1000, 500, 0, 0);
    EXPECT_DOUBLE_EQ(10.0, corner.longitude);
    EXPECT_DOUBLE_EQ(45.0, corner.latitude);
    const GeoPoint middle = regionPointAt(region, 1000, 500, 500, 250);
    EXPECT_DOUBLE_EQ(15.0, middle.longitude);
    EXPECT_DOUBLE_EQ(42.5, middle.latitude);
    // Across the antimeridian the longitude runs on past 180.
    EXPECT_DOUBLE_EQ(185.0, regionPointAt({170, -170, 0, 10}, 200, 100, 150, 0).longitude);
}

// Zooming in halves both spans and centres them on the point, then moves the result to keep the
// limits without shrinking it. About latitude 80, a 90 degree span would be 35 to 125, so it
// slides down to 0 to 90. Longitudes past 180 are taken round: 175 to 225 becomes 175 to -135.
TEST(MapZoom, ZoomIn) {
    struct Case {
        const char* what;
        GeoRegion from;
        GeoPoint at;
        const GridShape* grid;
        GeoRegion expected;
    };
    // On the regional grid it is the centre that must stay over the grid, not the edges. About 7E
    // a span of 5 gives 4.5 to 9.5, which may pass the grid's west edge at 5. The point 1E, 41N
    // lies off the grid, so the centre moves to 5E, 45N.
    const Case cases[] = {
        {"whole world about a point", {0, 360, -90, 90}, {10, 45}, &World, {-80, 100, 0, 90}},
        {"stops at the pole", {0, 360, -90, 90}, {10, 80}, &World, {-80, 100, 0, 90}},
        {"south pole", {-20, 20, -60, -20}, {0, -85}, &World, {-10, 10, -90, -70}},
        {"across the antimeridian", {100, 260, -40, 40}, {180, 0}, &World, {140, -140, -20, 20}},
        {"past 180 taken round", {150, 250, 0, 40}, {200, 20}, &World, {175, -135, 10, 30}},
        {"regional, inside", {5, 15, 45, 50}, {7, 46}, &Regional, {4.5, 9.5, 44.75, 47.25}},
        {"regional, centre kept over the grid", {0, 20, 40, 55}, {1, 41}, &Regional, {0, 10, 41.25, 48.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRegion(c.expected, zoomedIn(c.from, c.at, *c.grid));
    }
}

// Zooming out doubles both spans about the region's centre and caps each at the grid's own span.
// The result is empty only when both directions reach the whole grid; with one capped, a region
// still comes back.
TEST(MapZoom, ZoomOutStopsAtTheWholeGrid) {
    struct Case {
        const char* what;
        GeoRegion from;
        const GridShape* grid;
        // The longitude about which a full turn is laid. Doubling -90 to 90 gives 360 degrees, and
        // with a centre of 10 the edges become -170 and 190 instead of -180 and 180.
        double centre;
        std::optional<GeoRegion> expected;
    };
    // Unlike zooming in, a zoomed-out regional map is brought inside the grid's edges. Doubling 48
    // to 49.5 gives 47.25 to 50.25, which slides down to 47 to 50.
    const Case cases[] = {
        {"doubles about the centre", {5, 15, 40, 50}, &World, 180, GeoRegion{0, 20, 35, 55}},
        {"kept off the pole", {0, 20, 60, 80}, &World, 180, GeoRegion{-10, 30, 50, 90}},
        {"latitudes capped", {0, 100, -60, 60}, &World, 180, GeoRegion{-50, 150, -90, 90}},
        {"longitudes capped to the centre's turn", {-90, 90, -30, 30}, &World, 10, GeoRegion{-170, 190, -60, 60}},
        {"across the antimeridian", {170, -170, -10, 10}, &World, 180, GeoRegion{160, -160, -20, 20}},
        {"whole world", {-80, 100, -45, 45}, &World, 180, std::nullopt},
        {"whole world, already so", {0, 360, -90, 90}, &World, 180, std::nullopt},
        {"regional, brought over the grid", {10, 12.5, 48, 49.5}, &Regional, 180, GeoRegion{8.75, 13.75, 47, 50}},
        {"regional, whole grid", {7.5, 12.5, 46, 49}, &Regional, 180, std::nullopt},
        {"regional, one way capped", {12, 13, 46, 49}, &Regional, 180, GeoRegion{11.5, 13.5, 45, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<GeoRegion> out = zoomedOut(c.from, *c.grid, c.centre);
        // This must be an ASSERT: it ends the test before the next line could read an empty
        // expected region.
        ASSERT_EQ(c.expected.has_value(), out.has_value());
        if (out) expectRegion(*c.expected, *out);
    }
}

// The spans go from 360 by 180 to 180 by 90, then to 90 by 45. One step out gives 180 by 90 again,
// and the next would be the whole world, so it returns nothing.
TEST(MapZoom, ZoomInThenOutComesBack) {
    GeoRegion region = gridRegionOf(World, 180.0);
    region = zoomedIn(region, {30, 10}, World);
    region = zoomedIn(region, {35, 12}, World);
    const std::optional<GeoRegion> once = zoomedOut(region, World, 180.0);
    ASSERT_TRUE(once);
    EXPECT_FALSE(zoomedOut(*once, World, 180.0));
}

// Panning adds the shifts, then corrects the position while keeping the size. At the north pole 80
// to 88 moved by 5 would be 85 to 93, so it stops at 82 to 90. A west edge that lands on 180 is
// written as -180.
TEST(MapZoom, Pan) {
    struct Case {
        const char* what;
        GeoRegion from;
        double east, north;
        const GridShape* grid;
        GeoRegion expected;
    };
    // Moving -175 by -735 gives -910, and three turns of 360 bring it to 170, so a shift may
    // exceed a full turn. On the regional grid the centre stops at 5E, 50N, which lets half of the
    // region lie beyond the grid.
    const Case cases[] = {
        {"east and north", {5, 15, 40, 50}, 2.5, -1, &World, {7.5, 17.5, 39, 49}},
        {"onto the antimeridian's far side", {170, 175, 0, 5}, 10, 0, &World, {-180, -175, 0, 5}},
        {"across the antimeridian", {170, 178, 0, 5}, 5, 0, &World, {175, -177, 0, 5}},
        {"back from across it", {175, -177, 0, 5}, -10, 0, &World, {165, 173, 0, 5}},
        {"round the globe", {-175, -170, 0, 5}, -735, 0, &World, {170, 175, 0, 5}},
        {"stops at the north pole", {0, 10, 80, 88}, 0, 5, &World, {0, 10, 82, 90}},
        {"stops at the south pole", {0, 10, -88, -80}, 0, -5, &World, {0, 10, -90, -82}},
        {"once round changes no longitude", {0, 360, -45, 45}, 30, 10, &World, {0, 360, -35, 55}},
        {"regional, within", {6, 8, 46, 47}, 1, 1, &Regional, {7, 9, 47, 48}},
        {"regional, centre kept over the grid", {6, 8, 46, 47}, -10, 10, &Regional, {4, 6, 49.5, 50.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRegion(c.expected, panned(c.from, c.east, c.north, *c.grid));
    }
}

TEST(MapZoom, RegionText) {
    struct Case {
        GeoRegion region;
        const char* text;
    };
    // The letter follows the rounded value, so -0.0001 reads as 0.000°N and not as south. A
    // longitude of 360 reads as 0, while 180 and -180 keep their own letters.
    const Case cases[] = {
        {{5, 15, 40, 50}, "5.000°E - 15.000°E, 40.000°N - 50.000°N"},
        {{-75.25, -0.0, -33.5, 0}, "75.250°W - 0.000°E, 33.500°S - 0.000°N"},
        {{170, -170, -0.0001, 10}, "170.000°E - 170.000°W, 0.000°N - 10.000°N"},
        {{0, 360, -90, 90}, "0.000°E - 0.000°E, 90.000°S - 90.000°N"},
        {{-180, 180, -90, 90}, "180.000°W - 180.000°E, 90.000°S - 90.000°N"},
        // Ties go to the even digit.
        {{0.0625, 0.1875, 1.0005, 2.5}, "0.062°E - 0.188°E, 1.000°N - 2.500°N"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, regionText(c.region));
}

// A reading gives either a region or a problem text, and the text is empty on success. Accepted
// edges are returned as typed, neither clipped to the grid nor taken round.
TEST(MapZoom, RegionsRead) {
    struct Case {
        const char* text;
        const GridShape* grid;
        std::optional<GeoRegion> region;
        const char* problem;
    };
    // An edge takes a sign or a compass letter, not both, and the letter must suit the edge. West
    // and east may be a full turn apart but not equal. Touching the grid is not enough: 30 to 45
    // only meets its south edge at 45 and counts as outside, while 44 to 46 overlaps it and is
    // accepted.
    const Case cases[] = {
        {"5/15/40/50", &World, GeoRegion{5, 15, 40, 50}, ""},
        {" -10.5 / 12.25 /-3/ 4 ", &World, GeoRegion{-10.5, 12.25, -3, 4}, ""},
        {"10W/5E/20S/30N", &World, GeoRegion{-10, 5, -20, 30}, ""},
        {"170/-170/-10/10", &World, GeoRegion{170, -170, -10, 10}, ""},
        {"0/360/-90/90", &World, GeoRegion{0, 360, -90, 90}, ""},
        {"10/20/50/40", &World, std::nullopt, "its south must lie below its north"},
        {"10/20/40/40", &World, std::nullopt, "its south must lie below its north"},
        {"10/20/-95/40", &World, std::nullopt, "its latitudes must lie from -90 to 90"},
        {"10/10/0/10", &World, std::nullopt, "its west and east must differ"},
        {"-180/200/0/10", &World, std::nullopt, "it spans more than a turn of the globe"},
        {"ten/20/0/10", &World, std::nullopt, "its west edge \"ten\" is not a number of degrees"},
        {"10/20/0/1e1", &World, std::nullopt, "its north edge \"1e1\" is not a number of degrees"},
        {"10/20/nan/10", &World, std::nullopt, "its south edge \"nan\" is not a number of degrees"},
        {"10/20/5N/-10N", &World, std::nullopt, "its north edge \"-10N\" is not a number of degrees"},
        {"10E/20/5E/10", &World, std::nullopt, "its south edge \"5E\" is not a number of degrees"},
        {"10/20/0", &World, std::nullopt, "\"10/20/0\" is not four edges, west/east/south/north"},
        {"8/12/44/46", &Regional, GeoRegion{8, 12, 44, 46}, ""},
        {"20/30/44/46", &Regional, std::nullopt, "it lies wholly outside the grid"},
        {"8/12/30/45", &Regional, std::nullopt, "it lies wholly outside the grid"},
        {"365/370/44/46", &Regional, std::nullopt, "its longitudes must lie from -360 to 360"},
        {"170/10/44/46", &Regional, std::nullopt,
         "it crosses the antimeridian, which a grid that does not go round the globe cannot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RegionReading reading = regionFromText(c.text, *c.grid);
        EXPECT_EQ(c.problem, reading.problem);
        ASSERT_EQ(c.region.has_value(), reading.region.has_value());
        if (reading.region) expectRegion(*c.region, *reading.region);
    }
}

}  // namespace
}  // namespace quorvel
