#pragma once

// Elevation grids that GDAL reads (GeoTIFF, netCDF, VRT and the rest), as the drawing's
// GridSource: the full resolution and each overview as a level, blocks read as metres.

#include "grid_source.h"

#include <filesystem>
#include <memory>

namespace quorvel {

// A grid wider or taller than this in cells and without overviews is refused: a map of
// all of it would read every cell, which at this size takes longer than a person waits
// and more memory than a map needs.
inline constexpr int LargestGridWithoutOverviews = 16384;

struct RasterGridOptions {
    // Threads that decode a compressed GeoTIFF's tiles for one read; 0 for every core.
    int decodingThreads = 0;
};

// Opens a grid in longitudes and latitudes, north up, with square cells. Throws
// std::runtime_error naming the file and what keeps it from being drawn.
std::shared_ptr<const GridSource> openRasterGrid(const std::filesystem::path& path,
                                                 const RasterGridOptions& options = {});

}  // namespace quorvel
