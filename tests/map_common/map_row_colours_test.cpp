/*
 * Checks how colourMapRow turns a record of heights into pixel colours through a list of cell
 * indices, one per pixel. The tests compare its output with direct table lookups, or with a second
 * call whose cells leave out the OutsideWorld entries. They also check the returned count: the
 * full row when nothing overflows, otherwise the index of the sample that stopped it.
 */
#include "elevation_colour.h"
#include "elevation_file.h"
#include "image_surface.h"
#include "map_row_colours.h"
#include "relief_shading.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

const double Etopo5Cell = metresPerCellOf(etopo5Shape(WideRowLayout));

// A record of rising heights and a table that colours each height by itself, so a
// sample's colour says which value it read.
struct Row {
    std::vector<std::int16_t> record;
    ColourTable table{8, WideRowLayout};
    Row() {
        // Heights run from -300 to 3450, so cell 3 reads 450 and none is high enough to overflow
        // scheme 8.
        for (int i = 0; i < 16; ++i) record.push_back(static_cast<std::int16_t>(-300 + 250 * i));
    }
};

TEST(MapRowColours, ColoursEachSampleByItsCellAndOutsidePixelsByTheBackColour) {
    const Row row;
    const std::vector<std::int16_t> cells{OutsideWorld, 3, 3, 0, 15, OutsideWorld, 7};
    // The two spare entries keep a marker value, so that a write past the last sample shows.
    std::vector<std::uint32_t> colours(cells.size() + 2, 0x123456);
    EXPECT_EQ(colourMapRow(row.table, row.record, cells, colours, nullptr), cells.size());
    for (std::size_t x = 0; x < cells.size(); ++x)
        EXPECT_EQ(colours[x], cells[x] == OutsideWorld ? PictureBackColour
                                                       : row.table[row.record[static_cast<std::size_t>(cells[x])]])
            << x;
    EXPECT_EQ(colours[cells.size()], 0x123456u) << "past the samples nothing is written";
}

TEST(MapRowColours, AnOverflowEndsTheRowAtItsSample) {
    // Scheme 8 overflows above 22,267 m.
    std::vector<std::int16_t> record{100, 200, 30000, 300};
    const ColourTable table(8, WideRowLayout);
    const std::vector<std::int16_t> cells{0, 1, 3, 2, 0};
    std::vector<std::uint32_t> colours(cells.size());
    EXPECT_EQ(colourMapRow(table, record, cells, colours, nullptr), 3u);
    // These heights stand in pixel order, not record order: cells 0, 1, 3, 2, 0 read 100, 200,
    // 300, 30000, 100. Shading must not move the stop from sample 3.
    std::vector<std::int16_t> heights{100, 200, 300, 30000, 100};
    ReliefShading shading(1.0f);
    const RowRelief relief{shading, {heights, heights, heights, 0.0f, 1.0f, 0.0f, Etopo5Cell}};
    EXPECT_EQ(colourMapRow(table, record, cells, colours, &relief), 3u);
}

// A projected row's run is its pixels inside the world: shaded as that run alone, as if
// the outside pixels were not there, and the outside pixels keep the back colour.
TEST(MapRowColours, ShadesTheRunOfPixelsInsideTheWorldAsOneRow) {
    const Row row;
    const std::vector<std::int16_t> inside{2, 9, 15, 4, 11, 0};
    std::vector<std::int16_t> above, here, below;
    for (std::int16_t cell : inside) {
        here.push_back(row.record[static_cast<std::size_t>(cell)]);
        // Cell 2 reads 200, with 600 above it and 50 below.
        above.push_back(static_cast<std::int16_t>(here.back() + 400));
        below.push_back(static_cast<std::int16_t>(here.back() - 150));
    }
    ReliefShading shading(4.0f);
    const RowRelief relief{shading, {above, here, below, 8.0f, 4.0f, 30.0f, Etopo5Cell}};

    std::vector<std::uint32_t> alone(inside.size());
    ASSERT_EQ(colourMapRow(row.table, row.record, inside, alone, &relief), inside.size());
    std::vector<std::uint32_t> unshaded(inside.size());
    colourMapRow(row.table, row.record, inside, unshaded, nullptr);
    // If shading changed nothing, the comparison further down would pass without testing it.
    ASSERT_NE(alone, unshaded) << "the fixture's slopes shade";

    const std::vector<std::int16_t> projected{OutsideWorld, OutsideWorld, 2, 9, OutsideWorld, 15, 4, 11,
                                              0,            OutsideWorld};
    std::vector<std::uint32_t> colours(projected.size());
    // The relief holds six heights a row for ten pixels, so heights must be matched to the inside
    // pixels in turn, not by x.
    ASSERT_EQ(colourMapRow(row.table, row.record, projected, colours, &relief), projected.size());
    std::size_t k = 0;
    // k moves on only at inside pixels, as the arm not chosen is not evaluated: x 5 takes
    // alone[2].
    for (std::size_t x = 0; x < projected.size(); ++x)
        EXPECT_EQ(colours[x], projected[x] == OutsideWorld ? PictureBackColour : alone[k++]) << x;
}

}  // namespace
}  // namespace quorvel
