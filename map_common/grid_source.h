#pragma once

#include "grid_shape.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace quorvel {

// An elevation grid read through a raster library (any grid but the ETOPO5 file, whose
// records the drawing reads itself): its levels, the full resolution first and then each
// coarser overview, and blocks of heights in metres read from any of them. A map reads
// only the block of the level it needs. Not for two threads at once.
class GridSource {
public:
    virtual ~GridSource() = default;

    // The file the grid was opened from, as it was given.
    virtual const std::filesystem::path& path() const = 0;
    // The full resolution first, then coarser and coarser; each level's shape has
    // recordValues == columns and a layout of WideRowLayout (values as the machine holds them).
    virtual const std::vector<GridShape>& levels() const = 0;
    // The value that stands in a cell without data, when the grid has one.
    virtual std::optional<std::int16_t> noData() const = 0;

    // Rows [firstRow, firstRow + rows) of a level and columns [firstColumn, firstColumn +
    // columns), row after row, in metres. On a grid that wraps the columns are taken
    // round it (firstColumn may be negative, and the block may run past the last column);
    // on one that does not, and above or below the grid, cells outside it are noData()
    // (or, without one, std::int16_t's lowest value). Throws std::runtime_error naming
    // the file and what went wrong.
    // Into `into`, which holds rows x columns values: a block as big as a map needs is
    // written straight into memory never touched before, on the threads that read it.
    virtual void readBlockInto(int level, int firstRow, int rows, int firstColumn, int columns,
                               std::int16_t* into) const = 0;
    std::vector<std::int16_t> readBlock(int level, int firstRow, int rows, int firstColumn, int columns) const {
        std::vector<std::int16_t> block(static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0)));
        readBlockInto(level, firstRow, rows, firstColumn, columns, block.data());
        return block;
    }
};

// The lowest value, which stands for "no data" in a block of a grid that has no value of its own for it.
inline constexpr std::int16_t MissingHeight = INT16_MIN;

}  // namespace quorvel
