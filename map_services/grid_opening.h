#pragma once

#include "grid_source.h"

#include <filesystem>
#include <memory>

namespace quorvel {

// Opens a grid other than the ETOPO5 file for drawing: a prepared grid through libtiff
// (the GeoTIFF module, which starts in a millisecond), anything else through GDAL (whose
// libraries take tens of milliseconds to load). Throws std::runtime_error naming the file
// and what keeps it from being drawn.
std::shared_ptr<const GridSource> openGridFile(const std::filesystem::path& path);

}  // namespace quorvel
