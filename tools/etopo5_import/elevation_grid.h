#pragma once

#include "grid_geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel {

// The heights of a whole 5-minute grid in one order, whatever order its source had:
// rows from 90N down to 5 minutes north of 90S, each row from 0 degrees east.
struct ElevationGrid {
    std::vector<std::int16_t> heights =
        std::vector<std::int16_t>(static_cast<std::size_t>(ElevationRows) * GridColumns);

    std::int16_t& at(int row, int column) {
        return heights[static_cast<std::size_t>(row) * GridColumns + static_cast<std::size_t>(column)];
    }
    std::int16_t at(int row, int column) const {
        return heights[static_cast<std::size_t>(row) * GridColumns + static_cast<std::size_t>(column)];
    }
};

}  // namespace quorvel
