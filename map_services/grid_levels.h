#pragma once

#include "grid_shape.h"

#include <vector>

namespace quorvel {

// A level's size in cells, as its file holds it.
struct LevelSize {
    int width = 0, height = 0;
};

// Where each level of a grid lies, the full resolution first: every level spans the
// grid's extent (as GDAL reads an overview), each with a step of its own from its size,
// so that an overview of an odd size is still placed right. gt is the full resolution's
// geotransform in degrees, north up, its corner that of the first cell whatever the
// registration. A grid whose columns come within a quarter cell of 360 degrees goes
// round the globe, one whose last column repeats its first meridian without that
// column. Throws std::invalid_argument, saying why, for cells that are not square.
std::vector<GridShape> gridLevelShapes(const double (&gt)[6], GridRegistration registration,
                                       const std::vector<LevelSize>& sizes);

}  // namespace quorvel
