#include "elevation_colour.h"
#include "image_surface.h"
#include "map_placement.h"
#include "map_request.h"
#include "map_sampling.h"
#include "pass_rows_table.h"
#include "render_map.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {
namespace {

// Heights that differ from one cell and one record to the next across the gradients of
// the scheme, so that a pixel coloured from another sample shows.
int scrambled(int record, int cell) { return (record * 7919 + cell * 104729) % 15000 - 9000; }

class MapSamplingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::TempFolder;
        test::writeElevationFile(*folder_ / "etopo5.raw", false, 2160, scrambled);
        test::writeElevationFile(*folder_ / "etopo5.dat", true, 2160, scrambled);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static MapSettings settings(bool dat, std::int16_t width, std::int16_t mode, std::int16_t scheme = 2) {
        return settingsFor({*folder_ / (dat ? "etopo5.dat" : "etopo5.raw"), sizeEntryOfWidth(width), mode, scheme});
    }
    static test::TempFolder* folder_;
};

test::TempFolder* MapSamplingTest::folder_ = nullptr;

// The rows and samples of a complete pass, by map size and layout.
TEST_F(MapSamplingTest, RowsAndSamplesBySizeAndLayout) {
    for (const test::PassRows& c : test::PassRowsTable) {
        SCOPED_TRACE(testing::Message() << c.width << (c.dat ? " dat" : " wide"));
        const MapSampling s = samplingFor(settings(c.dat, c.width, 1));
        ASSERT_EQ(s.rows.size(), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(s.cells.size(), c.samplesPerRow);
        for (std::size_t y = 0; y < 5; ++y) EXPECT_EQ(s.rows[y].record, c.firstRecords[y]);
        EXPECT_EQ(s.rows.back().record, c.lastRecord);
    }
    // Two rows read record 2064, and record 2160 is never read.
    const MapSampling largest = samplingFor(settings(true, 4320, 1));
    EXPECT_EQ(largest.rows[2063].record, 2064);
    EXPECT_EQ(largest.rows[2064].record, 2064);
}

TEST_F(MapSamplingTest, CellsBySampleAndMeridianMode) {
    const struct {
        std::int16_t width;
        bool dat;
        std::int16_t mode;
        std::vector<std::pair<std::size_t, int>> xToCell;
    } cases[] = {
        {640, false, 1, {{0, 0}, {1, 7}, {2, 14}, {3, 20}, {4, 27}, {639, 4313}}},
        {640, false, 0, {{0, 2159}, {1, 2166}, {2, 2172}, {3, 2179}, {4, 2186}, {320, 4319}, {321, 7}, {639, 2153}}},
        {4320, false, 0, {{0, 2159}, {2160, 4319}, {2161, 1}, {4319, 2159}}},
        // The dat layout's rows start at 0: its 180 map is the identity, its 0 map the half-turn.
        {4320, true, 0, {{2064, 2064}, {2065, 2064}, {4319, 4318}}},
        {640, true, 0, {{0, 0}, {1, 7}}},
        {640, true, 1, {{0, 2159}, {1, 2166}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.dat ? " dat" : " wide") << " mode " << c.mode);
        const auto cells = samplingFor(settings(c.dat, c.width, c.mode)).cells;
        for (auto [x, cell] : c.xToCell) EXPECT_EQ(cells.at(x), cell) << "x " << x;
    }
}

// Every pixel a pass plots is coloured by the sample the function names for its row and
// column: for every size, both layouts and both meridian modes.
TEST_F(MapSamplingTest, NamesTheSampleOfEveryPixelThePassDraws) {
    for (bool dat : {false, true})
        for (std::int16_t mode : {std::int16_t{0}, std::int16_t{1}})
            for (const auto& size : MapSizes) {
                SCOPED_TRACE(testing::Message() << size.width << (dat ? " dat" : " wide") << " mode " << mode);
                MapSettings s = settings(dat, size.width, mode);
                const MapSampling sampling = samplingFor(s);
                ImageSurface surface(size.width, size.width / 2);
                MapRenderer(s, surface).RenderMap();
                ASSERT_TRUE(surface.errors().empty());
                const int width = std::min<int>(size.width, static_cast<int>(sampling.cells.size()));
                int wrong = 0;
                for (std::size_t y = 0; y < sampling.rows.size() && y < static_cast<std::size_t>(surface.height()); ++y) {
                    // The file holds each layout's own rows and cells, numbered as the
                    // pass reads them.
                    for (int x = 0; x < width; ++x) {
                        const int record = sampling.rows[y].record;
                        const int cell = sampling.cells[static_cast<std::size_t>(x)];
                        MapSettings pen;
                        ElevationColour(pen, 2, static_cast<std::int16_t>(scrambled(record, cell)));
                        if (surface.colourAt(x, static_cast<int>(y)) != colourValue({pen.PenRed, pen.PenGreen, pen.PenBlue}))
                            ++wrong;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
}

// The geotransform puts every pixel's centre within half a 5' cell of the point of the
// sample that coloured it, as the sampling rounds to the nearest cell (and a hair more:
// the single-precision running sums drift from exact multiples of the step); east of
// the seam of the 180-degree map, whose half-turn starts at cell 2159, one cell more.
// For every size, layout and meridian; longitudes compared round the globe.
TEST_F(MapSamplingTest, PlacesEveryPixelWhereItsSampleLies) {
    for (bool dat : {false, true})
        for (std::int16_t mode : {std::int16_t{0}, std::int16_t{1}})
            for (const auto& size : MapSizes) {
                SCOPED_TRACE(testing::Message() << size.width << (dat ? " dat" : " wide") << " mode " << mode);
                const MapSettings s = settings(dat, size.width, mode);
                const MapSampling sampling = samplingFor(s);
                const auto t = geoTransformFor(s);
                const double cell = 5.0 / 60.0;
                double worstLongitude = 0, worstLatitude = 0;
                bool pastSeam = false;
                for (int x = 0; x < size.width && x < static_cast<int>(sampling.cells.size()); ++x) {
                    const int sampledCell = sampling.cells[static_cast<std::size_t>(x)];
                    const double placed = t[0] + (x + 0.5) * t[1];
                    const double sampled = longitudeMinutesOfCell(s.Grid, sampledCell) / 60.0;
                    double apart = std::fmod(std::fabs(placed - sampled), 360.0);
                    apart = std::min(apart, 360.0 - apart);
                    pastSeam = pastSeam || (x > 0 && sampledCell < sampling.cells[static_cast<std::size_t>(x - 1)]);
                    if (pastSeam) apart -= cell;
                    worstLongitude = std::max(worstLongitude, apart);
                }
                for (int y = 0; y < size.width / 2 && y < static_cast<int>(sampling.rows.size()); ++y) {
                    const double placed = t[3] + (y + 0.5) * t[5];
                    const double sampled = latitudeMinutesOfRecord(s.Grid, sampling.rows[static_cast<std::size_t>(y)].record) / 60.0;
                    worstLatitude = std::max(worstLatitude, std::fabs(placed - sampled));
                }
                const double drift = cell / 10;
                EXPECT_LE(worstLongitude, cell / 2 + drift);
                EXPECT_LE(worstLatitude, cell / 2 + drift);
                // The west edge is half a turn west of the centre, as GIS tools lay the
                // two maps over one world: the 0 map from 180W, the 180 map from 0.
                EXPECT_NEAR(t[0], s.CentreLongitude - 180.0, cell + t[1] / 2 + 1e-9);
            }
}

TEST(SamplePositions, LatitudesAndLongitudesInArcMinutes) {
    EXPECT_EQ(latitudeMinutesOfRecord(etopo5Shape(WideRowLayout), 1), 90 * 60);
    EXPECT_EQ(latitudeMinutesOfRecord(etopo5Shape(WideRowLayout), 1081), 0);
    EXPECT_EQ(latitudeMinutesOfRecord(etopo5Shape(WideRowLayout), 2160), -(90 * 60 - 5));
    const struct {
        int cell;
        std::int16_t layout;
        int minutes;
    } cases[] = {
        {0, WideRowLayout, -10800}, {2160, WideRowLayout, 0},  {4319, WideRowLayout, 10795},
        {4320, WideRowLayout, -10800}, {1, WideRowLayout, -10795}, {0, DatRowLayout, 0},
        {2159, DatRowLayout, 10795}, {2160, DatRowLayout, -10800}, {4319, DatRowLayout, -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(longitudeMinutesOfCell(etopo5Shape(c.layout), c.cell), c.minutes) << c.cell << " layout " << c.layout;
}

// A made-up grid of one-degree cells, its records as the wide layout's (from 180W, the
// last value repeating the first) or the dat layout's (from 0): its shape alone sets
// which cells a map of a pixel a cell samples, where they lie and where the map is
// placed, whichever meridian is at the middle.
TEST(GridShapes, AOneDegreeGridSamplesAndPlacesByItsOwnCells) {
    const struct {
        std::int16_t layout;
        std::int16_t mode;
        std::size_t cells;
        std::int16_t first, atMiddle, pastMiddle;  // cells of columns 0, 180 and 181
        double west;
    } cases[] = {
        {WideRowLayout, 1, 360, 0, 180, 181, -180.5},
        {WideRowLayout, 0, 360, 179, 359, 1, -1.5},
        {DatRowLayout, 0, 359, 0, 180, 181, -0.5},
        {DatRowLayout, 1, 359, 179, 359, 1, -181.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " mode " << c.mode);
        const bool dat = c.layout == DatRowLayout;
        MapSettings s;
        s.Grid = {.columns = 360,
                  .rows = 180,
                  .recordValues = dat ? 360 : 361,
                  .firstLongitude = dat ? 0.0 : -180.0,
                  .firstLatitude = 90.0,
                  .cellsPerDegree = 1.0,
                  .registration = GridRegistration::GridLines,
                  .wraps = true,
                  .layout = c.layout};
        s.FileLayout = c.layout;
        s.ColumnLimit = columnLimitFor(s.Grid);
        s.MapWidth = s.ColumnLimit;  // a cell a pixel
        s.SampleStep = sampleStepFor(s.ColumnLimit, s.MapWidth);
        s.MeridianMode = c.mode;
        s.CentreLongitude = CentreMeridians[static_cast<std::size_t>(c.mode)].centre;
        const MapSampling sampling = samplingFor(s);
        ASSERT_EQ(sampling.cells.size(), c.cells);
        EXPECT_EQ(sampling.cells[0], c.first);
        EXPECT_EQ(sampling.cells[180], c.atMiddle);
        EXPECT_EQ(sampling.cells[181], c.pastMiddle);
        ASSERT_EQ(sampling.rows.size(), 179u);
        EXPECT_EQ(sampling.rows[45].record, 46);
        EXPECT_EQ(latitudeMinutesOfRecord(s.Grid, 91), 0);
        EXPECT_EQ(longitudeMinutesOfCell(s.Grid, 90), dat ? 90 * 60 : -90 * 60);
        const std::array<double, 6> expected{c.west, 1.0, 0.0, 90.5, 0.0, -1.0};
        EXPECT_EQ(geoTransformFor(s), expected);
    }
}

}  // namespace
}  // namespace quorvel
