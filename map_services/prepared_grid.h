#pragma once

#include "grid_source.h"

#include <filesystem>
#include <memory>

namespace quorvel {

// A grid as quorvel-prepare writes it, read with libtiff alone: a tiled GeoTIFF of one
// band of 16-bit heights, in longitudes and latitudes on WGS 84 (EPSG:4326), with or
// without its reduced-resolution levels in the same file, each read with the codec
// libtiff has for it. Loading GDAL takes longer than drawing most maps of such a grid;
// libtiff reads its tiles on every core, each thread with a handle of its own.
//
// Null for a file that is not such a grid, or that holds anything GDAL would read
// otherwise (scales, offsets, units, masks, another coordinate system): GDAL then reads
// it. What it gives is what GDAL's reader gives of the file, level for level and cell
// for cell.
std::shared_ptr<const GridSource> openPreparedGrid(const std::filesystem::path& path);

}  // namespace quorvel
