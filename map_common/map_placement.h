#pragma once

#include "map_settings.h"

#include <array>

namespace quorvel {

// Where a map lies on the Earth, as GIS tools place a picture: the six numbers of a
// geotransform in degrees (west edge, pixel width, 0, north edge, 0, minus the pixel
// height). A pixel is SampleStep cells of 5' wide and high, and the picture's top-left
// corner lies half a pixel north-west of the first sample's point: record 1, and the
// first column's cell, given from half a turn west of the map's centre. The map samples,
// it does not resample: every pixel's sample lies within one cell of where this places
// it, the seam of the 180-degree map included. A region's map (mapRegionOf) lies over
// its region, west edge to east, north to south.
std::array<double, 6> geoTransformFor(const MapSettings& settings);

}  // namespace quorvel
