#include "elevation_colour.h"
#include "elevation_file.h"
#include "map_choices.h"
#include "map_request.h"
#include "map_sampling.h"
#include "relief_shading.h"
#include "relief_statistics.h"
#include "shell_command.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The 5-minute grid's cell, north-south, that every row here is sampled from.
const double Etopo5Cell = metresPerCellOf(etopo5Shape(WideRowLayout));

double lumaOf(std::uint32_t c) {
    return 0.299 * double(c & 0xFF) + 0.587 * double((c >> 8) & 0xFF) + 0.114 * double((c >> 16) & 0xFF);
}
int channelOf(std::uint32_t c, int i) { return int((c >> (8 * i)) & 0xFF); }

// Every colour value some scheme paints, and the extremes no scheme paints.
std::vector<std::uint32_t> everySchemesColours() {
    std::set<std::uint32_t> colours{0x000000, 0xFFFFFF, 0x808080, 0x0000FF, 0x00FF00, 0xFF0000, 0xFEFEFE};
    for (const SchemeChoice& choice : ColourSchemes) {
        const ColourTable table(choice.scheme, WideRowLayout);
        for (int h = -32768; h <= 32767; ++h) {
            const std::uint32_t c = table[static_cast<std::int16_t>(h)];
            if (c != ColourTable::OverflowEntry) colours.insert(c);
        }
    }
    return {colours.begin(), colours.end()};
}

// A small synthetic map: rows of heights by column, every row sampled the same way,
// its rows `step` records apart and its samples `step` cells apart.
struct Terrain {
    std::size_t width, height;
    std::vector<std::int16_t> heights;
    float step = 1.0f;
    float latitude = 0.0f;

    std::span<const std::int16_t> row(std::size_t y) const {
        return std::span(heights).subspan(y * width, width);
    }
    // Row y as the pass hands it to the shading: the row itself above the first and
    // below the last.
    ReliefRow reliefRow(std::size_t y) const {
        const std::size_t above = y > 0 ? y - 1 : y, below = y + 1 < height ? y + 1 : y;
        return {row(above), row(y), row(below), float(below - above) * step, step, latitude, Etopo5Cell};
    }
};

// Every row shaded, from one colour everywhere.
std::vector<std::uint32_t> shadeAll(const Terrain& t, std::uint32_t colour) {
    std::vector<std::uint32_t> out(t.width * t.height, colour);
    ReliefShading shading(t.step);
    for (std::size_t y = 0; y < t.height; ++y) shading.shadeRow(t.reliefRow(y), std::span(out).subspan(y * t.width, t.width));
    return out;
}

TEST(ReliefShading, FlatGroundKeepsEveryColourBitForBit) {
    const std::vector<std::uint32_t> colours = everySchemesColours();
    const std::size_t n = colours.size();
    const std::vector<std::int16_t> flat(n, 1234), sea(n, -4321);
    // Latitudes from the equator to either pole, rows with and without neighbours.
    const struct {
        float latitude, recordSpan, cellStep;
    } places[] = {{0, 2, 1}, {45.5f, 13.5f, 6.75f}, {-89.9167f, 1, 1}, {90, 0, 4.21875f}, {-90, 2, 2.7f}};
    for (const auto& place : places) {
        for (const auto* heights : {&flat, &sea}) {
            std::vector<std::uint32_t> shaded = colours;
            ReliefShading(place.cellStep).shadeRow({*heights, *heights, *heights, place.recordSpan, place.cellStep,
                                                    place.latitude, Etopo5Cell}, shaded);
            EXPECT_EQ(shaded, colours) << "latitude " << place.latitude;
        }
    }

    // A plateau between slopes: only the pixels whose nine samples are one height keep
    // their colour; the slopes change.
    Terrain t{.width = 12, .height = 5, .heights = {}};
    for (std::size_t y = 0; y < t.height; ++y)
        for (std::size_t x = 0; x < t.width; ++x) t.heights.push_back(std::int16_t(x < 4 ? 150 * x : x < 8 ? 600 : 600 - 150 * (x - 7)));
    const std::uint32_t colour = 0x4080C0;
    const auto shaded = shadeAll(t, colour);
    for (std::size_t y = 0; y < t.height; ++y)
        for (std::size_t x = 0; x < t.width; ++x) {
            const bool plateau = x == 5 || x == 6;
            if (plateau) {
                EXPECT_EQ(shaded[y * t.width + x], colour) << x << ", " << y;
            }
            if (x == 2 || x == 9) {
                EXPECT_NE(shaded[y * t.width + x], colour) << x << ", " << y;
            }
        }
}

// Each shaded colour is a u + b (1, 1, 1) of its unshaded u with a > 0 (channels rounded
// to whole numbers), as light as asked by luma, or white where white is not light enough.
TEST(ReliefShading, KeepsTheHueOfEverySchemesColours) {
    const float lightnesses[] = {0.77f, 0.8f, 0.9f, 0.97f, 0.999f, 1.001f, 1.03f, 1.1f, 1.17f};
    for (const std::uint32_t u : everySchemesColours()) {
        for (const float s : lightnesses) {
            SCOPED_TRACE(testing::Message() << std::hex << "colour 0x" << u << std::dec << " lightness " << s);
            const std::uint32_t v = shadedColour(u, s);
            ASSERT_LE(v, 0xFFFFFFu);
            if (v == 0xFFFFFF && u != 0xFFFFFF) {
                EXPECT_GE(s * lumaOf(u), 255.0 - 0.5);
                continue;
            }
            // Each channel within half a unit, and a hair more where the float sum lands on a half.
            EXPECT_NEAR(lumaOf(v), std::min(255.0, s * lumaOf(u)), 0.5 + 1e-3);
            // The a for which a u + b, rounded channel by channel, can give v: each pair of
            // channels bounds it, as their difference may be off by one after rounding.
            double lowest = 0, highest = INFINITY;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    const int du = channelOf(u, i) - channelOf(u, j), dv = channelOf(v, i) - channelOf(v, j);
                    if (du == 0) {
                        EXPECT_EQ(dv, 0) << "channels " << i << ", " << j;
                    } else if (du > 0) {
                        lowest = std::max(lowest, (dv - 1.0) / du);
                        highest = std::min(highest, (dv + 1.0) / du);
                    }
                }
            EXPECT_LT(lowest, highest) << "no a > 0 makes this colour";
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (channelOf(u, i) < channelOf(u, j)) {
                        EXPECT_LE(channelOf(v, i), channelOf(v, j));
                    }
        }
    }
}

TEST(ReliefShading, SlopeFacingNorthWestIsLighterThanOneFacingSouthEast) {
    // A four-sided pyramid whose faces look north-west, north-east, south-east and
    // south-west, 100 m up per cell.
    Terrain t{.width = 25, .height = 25, .heights = {}, .step = 1.0f, .latitude = 30.0f};
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) t.heights.push_back(std::int16_t(2400 - 100 * (std::abs(x - 12) + std::abs(y - 12))));
    const std::uint32_t grey = 0x808080;
    const auto shaded = shadeAll(t, grey);
    // Face pixels away from the ridges and the edges; y grows southwards.
    auto faceLightness = [&](int dx, int dy) {
        double sum = 0;
        int count = 0;
        for (int y = 1; y < 24; ++y)
            for (int x = 1; x < 24; ++x)
                if ((x - 12) * dx >= 2 && (y - 12) * dy >= 2) {
                    sum += lumaOf(shaded[std::size_t(y) * 25 + std::size_t(x)]) / lumaOf(grey);
                    ++count;
                }
        return sum / count;
    };
    const double northWest = faceLightness(-1, -1), southEast = faceLightness(1, 1);
    EXPECT_GT(northWest, 1.05);
    EXPECT_LT(southEast, 0.95);
}

// The run's first and last pixels are neighbours: turning the world under the map turns
// its shade with it, bit for bit, so there is no seam anywhere.
TEST(ReliefShading, WrapsEastWestWithoutASeam) {
    const std::size_t n = 37;
    std::mt19937 random(21);
    std::uniform_int_distribution<int> height(-3000, 3000);
    std::vector<std::int16_t> a(n), z(n), b(n);
    for (std::size_t x = 0; x < n; ++x) a[x] = std::int16_t(height(random)), z[x] = std::int16_t(height(random)), b[x] = std::int16_t(height(random));
    std::vector<std::uint32_t> colours(n);
    for (std::size_t x = 0; x < n; ++x) colours[x] = std::uint32_t(random()) & 0xFFFFFF;
    auto shade = [&](std::size_t turn) {
        auto turned = [&](auto v) {
            std::rotate(v.begin(), v.begin() + std::ptrdiff_t(turn), v.end());
            return v;
        };
        const auto ta = turned(a), tz = turned(z), tb = turned(b);
        auto out = turned(colours);
        ReliefShading(2.7f).shadeRow({ta, tz, tb, 5.4f, 2.7f, -61.0f, Etopo5Cell}, out);
        return out;
    };
    const auto unturned = shade(0);
    for (std::size_t turn : {std::size_t{1}, n / 2, n - 1}) {
        auto expected = unturned;
        std::rotate(expected.begin(), expected.begin() + std::ptrdiff_t(turn), expected.end());
        EXPECT_EQ(shade(turn), expected) << "turned by " << turn;
    }
}

// A plane rising northwards: the first and last rows, which stand in for their missing
// neighbours, measure the same slope as the rows inside, and shade alike.
TEST(ReliefShading, FirstAndLastRowsUseThemselvesForTheMissingRow) {
    const MapSettings settings = settingsFor({"etopo5.raw", sizeEntryOfWidth(1024), 1, 7});
    const std::vector<SampledRow> rows = sampledRows(settings);
    const std::size_t last = rows.size() - 1;
    const PassRowNeighbours first = passRowNeighbours(settings.Grid, rows, 0), bottom = passRowNeighbours(settings.Grid, rows, last);
    EXPECT_EQ(first.above, 0u);
    EXPECT_EQ(first.below, 1u);
    EXPECT_EQ(first.recordSpan, float(rows[1].record - rows[0].record));
    EXPECT_EQ(first.latitude, 90.0f);
    EXPECT_EQ(bottom.above, last - 1);
    EXPECT_EQ(bottom.below, last);
    EXPECT_EQ(bottom.recordSpan, float(rows[last].record - rows[last - 1].record));

    const std::size_t width = 16;
    auto plane = [&](std::size_t y) { return std::vector<std::int16_t>(width, std::int16_t(-3 * rows[y].record)); };
    ReliefShading shading(settings.SampleStep);
    std::vector<std::uint32_t> reference;
    for (std::size_t y : {std::size_t{0}, std::size_t{1}, std::size_t{200}, last - 1, last}) {
        SCOPED_TRACE(y);
        const PassRowNeighbours around = passRowNeighbours(settings.Grid, rows, y);
        const auto above = plane(around.above), row = plane(y), below = plane(around.below);
        const ReliefRow relief{above, row, below, around.recordSpan, settings.SampleStep, around.latitude,
                               metresPerCellOf(settings.Grid)};
        std::vector<float> east(width), north(width);
        reliefSlopes(relief, east, north);
        for (std::size_t x = 0; x < width; ++x) {
            EXPECT_EQ(east[x], 0.0f);
            EXPECT_NEAR(north[x], 3.0 / 9260.0, 1e-6 * 3.0 / 9260.0);
        }
        std::vector<std::uint32_t> colours(width, 0x30A050);
        shading.shadeRow(relief, colours);
        if (reference.empty()) reference = colours;
        EXPECT_EQ(colours, reference);
    }
    EXPECT_NE(reference.front(), 0x30A050u);
}

// Within a degree of a pole the cells of a row crowd together; the east-west slope there
// never grows past what it is a degree out, falls steadily to nothing at the pole, and
// outside that degree is the slope of the sphere.
TEST(ReliefShading, EastWestSlopeFadesOutWithinADegreeOfThePoles) {
    const std::size_t n = 8;
    std::vector<std::int16_t> ramp(n);
    for (std::size_t x = 0; x < n; ++x) ramp[x] = std::int16_t(10 * x);  // 10 m a cell eastwards
    auto eastSlope = [&](float latitude) {
        std::vector<float> east(n), north(n);
        reliefSlopes({ramp, ramp, ramp, 2, 1, latitude, Etopo5Cell}, east, north);
        EXPECT_EQ(north[3], 0.0f);
        return double(east[3]);
    };
    auto sphere = [](double latitude) { return 10.0 / (9260.0 * std::cos(latitude * 3.14159265358979 / 180)); };
    for (double latitude : {0.0, 60.0, 88.0, 88.9167, 89.0}) {
        EXPECT_NEAR(eastSlope(float(latitude)), sphere(latitude), 1e-5 * sphere(latitude)) << latitude;
        EXPECT_NEAR(eastSlope(float(-latitude)), sphere(latitude), 1e-5 * sphere(latitude)) << -latitude;
    }
    double before = eastSlope(89.0f);
    for (int twelfth = 1; twelfth <= 12; ++twelfth) {
        const float latitude = 89.0f + float(twelfth) / 12.0f;
        const double slope = eastSlope(latitude);
        EXPECT_LT(slope, before) << latitude;
        EXPECT_EQ(slope, eastSlope(-latitude)) << latitude;
        before = slope;
    }
    EXPECT_EQ(eastSlope(90.0f), 0.0);
    EXPECT_EQ(eastSlope(-90.0f), 0.0);
}

TEST(ReliefShading, HeightsAtCellsAreMetresInEitherLayout) {
    const std::vector<std::int16_t> cells{2159, 4319, 1, 0};
    for (std::int16_t layout : {WideRowLayout, DatRowLayout}) {
        RowBuffer buffer;
        for (int i = 0; i < etopo5Shape(layout).recordValues; ++i) {
            const auto height = static_cast<std::int16_t>(i - 2000);
            buffer.values.push_back(layout == DatRowLayout ? SwapBytes16(height) : height);
        }
        std::vector<std::int16_t> heights(3);
        heightsAtCells(buffer, layout, cells, heights);
        EXPECT_EQ(heights, (std::vector<std::int16_t>{159, 2319, -1999})) << layout;
    }
}

// gdaldem hillshade -multidirectional on planes of 1 m cells: its light, before it is made
// a byte (1 + 254 sin 45 x the light), is ours.
TEST(ReliefShading, LightIsGdaldemsMultidirectionalOne) {
    if (std::system("command -v gdaldem >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdaldem is not installed";
    test::TempFolder folder;
    const struct {
        float east, north;
    } planes[] = {{0.3f, 0}, {-0.3f, 0}, {0, 0.3f}, {0, -0.3f}, {0.3f, -0.3f}, {-0.3f, 0.3f}, {0.5f, -0.2f},
                  {-0.1f, 0.6f}, {1.5f, 0.4f}, {-2.0f, -1.0f}, {0.02f, 0.01f}};
    for (const auto& plane : planes) {
        SCOPED_TRACE(testing::Message() << "east " << plane.east << " north " << plane.north);
        const fs::path in = folder / "plane.asc", out = folder / "shade.asc";
        {
            std::ofstream grid(in);
            grid << "ncols 5\nnrows 5\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
            for (int row = 0; row < 5; ++row) {  // the first row is the northernmost
                for (int x = 0; x < 5; ++x) grid << plane.east * float(x) + plane.north * float(4 - row) << ' ';
                grid << '\n';
            }
        }
        ASSERT_EQ(std::system(("gdaldem hillshade -q -multidirectional -of AAIGrid " + test::quoted(in.string()) + " " +
                               test::quoted(out.string()) + " >/dev/null 2>&1").c_str()), 0);
        std::istringstream text(test::textOf(out));
        std::string line;
        std::vector<std::vector<double>> values;
        while (std::getline(text, line)) {
            if (line.empty() || std::isalpha(static_cast<unsigned char>(line[0]))) continue;
            std::istringstream numbers(line);
            values.emplace_back(std::istream_iterator<double>(numbers), std::istream_iterator<double>());
        }
        ASSERT_EQ(values.size(), 5u);
        const double byteStep = 1.0 / (254.0 * std::sin(3.14159265358979 / 4));
        const double theirs = (values[2][2] - 1.0) * byteStep;
        EXPECT_NEAR(multidirectionalLight(plane.east, plane.north), theirs, byteStep);
    }
}

// On the real ETOPO5 grid at every map size and centre, under every scheme: over sloping
// land the middle half of the lightness ratios spans at least 4 % (the shade shows), all
// of them less than a factor 2, and at most 2 % of the land turns black or white.
TEST(ReliefShading, ShowsWithoutSaturatingOnTheRealGridAtEveryMapSize) {
    if (!fs::exists(REAL_ETOPO5_GRID)) GTEST_SKIP() << "the real grid is not installed: " << REAL_ETOPO5_GRID;
    test::TempFolder folder;
    const fs::path data = folder / "etopo5.raw";
    ASSERT_EQ(std::system((test::quoted(ETOPO5_IMPORT_PROGRAM) + " " + test::quoted(REAL_ETOPO5_GRID) + " " +
                           test::quoted(data.string()) + " >/dev/null").c_str()), 0);
    for (std::int16_t size = 0; size < std::int16_t(MapSizes.size()); ++size) {
        for (std::int16_t centre = 0; centre < 2; ++centre) {
            for (const test::ReliefFigures& f : test::measureReliefShading({data, size, centre, 0}, ColourSchemes)) {
                SCOPED_TRACE(testing::Message() << MapSizes[std::size_t(size)].name << " meridian mode " << centre
                                                << " scheme " << f.scheme);
                EXPECT_GT(f.slopingPixels, f.landPixels / 2);
                EXPECT_GE(f.quartileSpan(), 0.04);
                EXPECT_LT(f.fullSpan(), 2.0);
                EXPECT_LE(f.clippedShare(), 0.02);
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
