/*
 * Checks the dotted grid that layGrid plots against pixel positions worked out separately. The
 * index picks the number of divisions, 36 for 0 and 12 for 1, and MapWidth, which must be set
 * beforehand, fixes their spacing in pixels. A recording surface keeps the calls and the number of
 * plots, so the tests can compare the finished picture, the work done and the order of calls.
 */
#include "grid_overlay.h"
#include "recording_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace quorvel {
namespace {

using test::RecordingSurface;

struct Counts {
    int grid = 0, white = 0;
};

// This counts the finished picture, so a pixel plotted twice counts once, in its last colour.
Counts countGrid(const ImageSurface& surface) {
    Counts c;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            std::uint32_t colour = surface.colourAt(x, y);
            if (colour == GridDotColour) ++c.grid;
            if (colour == GridEndColour) ++c.white;
        }
    return c;
}

// Nearest integer of num / den; no grid position lies half-way between two pixels.
int nearestOf(long num, long den) {
    return static_cast<int>(std::lround(static_cast<double>(num) / static_cast<double>(den)));
}

// The pixels of the exact positions k D and j P, worked out in whole numbers.
std::set<std::pair<int, int>> exactGridPixels(int width, int divisions) {
    std::set<std::pair<int, int>> pixels;
    const int height = width / 2;
    // The grid spans three quarters of the width but the surface is only half as high, so a 640
    // map has 480 rows of grid and 320 of picture; keep drops the rest.
    const long extent = std::lround(width * 0.75);
    auto keep = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height) pixels.insert({x, y});
    };
    for (long k = 1; k * width < extent * divisions; ++k) {
        int y = nearestOf(k * width, divisions);
        keep(0, y);
        keep(width - 1, y);
        // Five dot steps make one division: at width 640 with 36 divisions they are 3.56 pixels
        // apart, so the dots run from x 4 to 636 between the two ends.
        for (long j = 1; j * width < 5L * width * divisions; ++j) keep(nearestOf(j * width, 5L * divisions), y);
    }
    for (long k = 1; k < divisions; ++k) {
        int x = nearestOf(k * width, divisions);
        keep(x, 0);
        keep(x, static_cast<int>(extent - 1));
        // Each fifth step is a crossing that a parallel has already set.
        for (long j = 1; j * width < extent * 5 * divisions; ++j)
            if (j % 5 != 0) keep(x, nearestOf(j * width, 5L * divisions));
    }
    return pixels;
}

TEST(GridOverlay, SetsTheSamePixelsForEveryWidthAsExactArithmetic) {
    struct Spacing {
        std::int16_t index, divisions;
        int pixels, white;
        std::size_t minPlots, maxPlots;
    };
    for (int w : {640, 800, 1024, 1200, 1600, 4320}) {
        const auto width = static_cast<std::int16_t>(w);
        const int height = width / 2;
        // With 36 divisions the picture holds 17 parallels of 181 pixels and 35 meridians of 73,
        // 5632 in all, with 17 * 2 + 35 = 69 white ends. The least plot count, 26 * 181 + 35 * 110
        // = 8556, also takes in the points below the picture.
        for (Spacing sp : {Spacing{0, 36, 5632, 69, 8556, 8874}, Spacing{1, 12, 580, 21, 906, 1014}}) {
            SCOPED_TRACE(testing::Message() << width << " divisions " << sp.divisions);
            MapSettings s;
            s.MapWidth = width;
            RecordingSurface surface(width, height);
            layGrid(s, surface, sp.index);
            EXPECT_EQ(s.GridDivisions, sp.divisions);
            Counts c = countGrid(surface);
            EXPECT_EQ(c.grid + c.white, sp.pixels);
            EXPECT_EQ(c.white, sp.white);
            EXPECT_GE(surface.plotCount(), sp.minPlots);
            EXPECT_LE(surface.plotCount(), sp.maxPlots);
            std::set<std::pair<int, int>> drawn;
            for (int y = 0; y < surface.height(); ++y)
                for (int x = 0; x < surface.width(); ++x)
                    if (surface.colourAt(x, y) != PictureBackColour) drawn.insert({x, y});
            EXPECT_EQ(drawn, exactGridPixels(width, sp.divisions));
            ASSERT_FALSE(surface.calls().empty());
            // Points are given in pixels, so the scale must be set before the first is plotted.
            EXPECT_EQ(surface.calls().front(), "UsePixelScale");
        }
    }
}

TEST(GridOverlay, TenDegreesOnTheSmallestMap) {
    MapSettings s;
    s.MapWidth = 640;
    ImageSurface surface(640, 320);
    layGrid(s, surface, 0);
    // Each row is k * 640 / 36 rounded: k = 3 gives 53.33 and so row 53.
    const int rows[] = {18, 36, 53, 71, 89, 107, 124, 142, 160, 178, 196, 213, 231, 249, 267, 284, 302};
    for (int y : rows) {
        EXPECT_EQ(surface.colourAt(0, y), GridEndColour) << y;
        EXPECT_EQ(surface.colourAt(639, y), GridEndColour) << y;
        EXPECT_EQ(surface.colourAt(4, y), GridDotColour) << y;
        EXPECT_EQ(surface.colourAt(636, y), GridDotColour) << y;
    }
    // The crossing belongs to the parallel; the meridians carry white only at the top.
    EXPECT_EQ(surface.colourAt(18, 18), GridDotColour);
    EXPECT_EQ(surface.colourAt(18, 0), GridEndColour);
    // A meridian's lower end falls at row 479, below the picture, so row 319 has no white.
    for (int x = 0; x < 640; ++x) {
        EXPECT_NE(surface.colourAt(x, 319), GridEndColour) << x;
        if (surface.colourAt(x, 0) != PictureBackColour) {
            EXPECT_EQ(surface.colourAt(x, 0), GridEndColour) << x;
        }
    }
}

TEST(GridOverlay, ASecondGridAddsToTheFirstAndOtherIndicesDoNothing) {
    MapSettings s;
    s.MapWidth = 640;
    RecordingSurface surface(640, 320);
    layGrid(s, surface, 7);
    EXPECT_EQ(surface.plotCount(), 0u);
    EXPECT_EQ(s.GridDivisions, 0);
    layGrid(s, surface, 0);
    // The dots of this grid are 640 / 60 pixels apart, exactly three steps of the first grid's 640
    // / 180, so they land on pixels already set.
    layGrid(s, surface, 1);
    EXPECT_EQ(s.GridDivisions, 12);
    // Every 30 degree line is also a 10 degree line.
    Counts c = countGrid(surface);
    EXPECT_EQ(c.grid + c.white, 5632);
}

}  // namespace
}  // namespace quorvel
