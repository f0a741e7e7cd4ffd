#pragma once

#include <cstdint>
#include <optional>

namespace quorvel {

// The overview levels of a grid width columns wide: each half the size of the one
// before, odd sizes rounded up, until the smallest is at most this many columns.
inline constexpr int SmallestOverviewColumns = 1024;
int overviewLevels(long width);

// One row of the next level from two rows of width cells (bottom null for the last row
// of a level with an odd number of rows): each cell the mean of its 2x2 (fewer at an odd
// edge), cells equal to noData left out, halves rounded to even; noData where all of
// them are. out holds (width + 1) / 2 cells.
void halveRows(const std::int16_t* top, const std::int16_t* bottom, long width, std::optional<std::int16_t> noData,
               std::int16_t* out);

}  // namespace quorvel
