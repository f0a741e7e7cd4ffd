#pragma once

#include "source_grid.h"

#include <functional>
#include <string>

namespace quorvel {

enum class Resampling { Auto, Average, Bilinear, Nearest };

// What auto means for a grid: the area average of its cells for a finer grid, bilinear
// for a coarser one, and a copy cell for cell (nearest) for one that is already the
// 5-minute grid, point for point.
Resampling resolvedResampling(const SourceGrid& grid, Resampling asked);

// One row of the target grid, heights in metres from 0 degrees east, a value each
// 5 minutes; NaN where all of a cell's input was no data.
using TargetRow = std::function<void(int row, const double* heights)>;

// Warps the grid with GDAL's warper onto the 5-minute target grid (the area average,
// wherever the cells line up, exactly by area_average.h instead), whose cell (row r,
// column c) is the 5-minute square centred on latitude 90 - r/12 and longitude c/12
// degrees, and hands its rows over north first. The input is read in blocks and warped
// in chunks, so that memory stays bounded whatever its size; progress shows GDAL's
// progress bar. Throws ImportError naming the dataset when GDAL cannot read it.
void warpOntoTargetGrid(const SourceGrid& grid, const std::string& name, Resampling resampling,
                        bool progress, const TargetRow& row);

}  // namespace quorvel
