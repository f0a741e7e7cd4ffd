#pragma once

#include "relief_shading.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quorvel {

class ColourTable;
struct MapSettings;

// The table a map's samples are coloured through: the colour-table file's colours when
// the settings hold them, else the scheme's; a separator index, which leaves the pen as it
// is, colours every value in the pen's one colour.
std::unique_ptr<ColourTable> mapColourTable(const MapSettings& settings);

// The cell of a sample that shows no part of the world (a pixel of a projected map
// outside the Earth's outline): painted in the picture's back colour, never shaded.
inline constexpr std::int16_t OutsideWorld = -1;

// What shades one picture row: the shading of the map (one for every row of a map, and
// one a thread, since it keeps a row's slopes), and the heights around the row's run of
// pixels that shows the world once round: the first heights.row.size() samples of the
// row that are not OutsideWorld, in order.
struct RowRelief {
    ReliefShading& shading;
    ReliefRow heights;
};

// The colours of one picture row of a map, the work of a drawing pass for each row
// whichever order it draws them in. Sample x reads cells[x] of the row's record (the
// values as read, as the table indexes them) and gets the colour the table gives that
// value; a sample whose cell is OutsideWorld gets the picture's back colour. Every
// other cell lies within record. Then, with relief, the row's run is shaded. colours
// has room for every sample.
//
// Returns how many samples have their colour: all of them, or those before the first
// whose value the table gives as its overflow entry, where the row ends. Only those
// are shaded then; the rest of colours holds nothing to plot.
std::size_t colourMapRow(const ColourTable& table, std::span<const std::int16_t> record,
                         std::span<const std::int16_t> cells, std::span<std::uint32_t> colours,
                         const RowRelief* relief);

}  // namespace quorvel
