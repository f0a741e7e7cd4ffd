#include "grid_levels.h"

#include "grid_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace quorvel {
namespace {

// A grid whose columns come within this many cells of 360 degrees goes round the globe:
// netCDF files keep their coordinates in single precision, so that ferret's 5-minute grid
// spans 360.0033 degrees.
constexpr double WrapTolerance = 0.25;
// Cells are taken for square when the difference of their sides, added up over the
// grid's longer side, stays under this many cells: the drawing places every row and
// column with one step, and coordinates kept in single precision differ by far less.
constexpr double SquareTolerance = 0.01;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

}  // namespace

std::vector<GridShape> gridLevelShapes(const double (&gt)[6], GridRegistration registration,
                                       const std::vector<LevelSize>& sizes) {
    const int width = sizes.front().width, height = sizes.front().height;
    const double spanX = gt[1] * width, spanY = -gt[5] * height;
    // A grid whose values lie on grid lines may repeat its first meridian as its last
    // column; the row then goes once round without it.
    const bool wraps = std::abs(spanX - 360) <= WrapTolerance * gt[1] ||
                       (width > 1 && std::abs(spanX - 360 - gt[1]) <= WrapTolerance * gt[1]);
    const bool repeats = wraps && std::abs(spanX - 360) > WrapTolerance * gt[1];

    const double stepX = wraps ? 360.0 / (width - (repeats ? 1 : 0)) : gt[1];
    const double drift = std::abs(stepX + gt[5]) * std::max(width, height);
    if (drift > SquareTolerance * stepX)
        throw std::invalid_argument("its cells are not square: " + number(stepX) + " degrees east by " +
                                    number(-gt[5]) + " degrees north");

    std::vector<GridShape> shapes;
    for (const LevelSize& level : sizes) {
        const double ownX = spanX / level.width, ownY = spanY / level.height;
        GridShape shape;
        if (wraps) {
            // As many cells as fit once round, without an overview's last cell that only
            // the repeated meridian went into; exactly 360 degrees to them, so that the
            // row closes on itself.
            const double around = static_cast<double>(width - (repeats ? 1 : 0)) * level.width / width;
            shape.columns = std::clamp(static_cast<int>(std::floor(around + 1e-6)), 1, level.width);
            shape.cellsPerDegree = shape.columns / 360.0;
        } else {
            shape.columns = level.width;
            shape.cellsPerDegree = 1 / ownX;
        }
        shape.rows = level.height;
        shape.recordValues = shape.columns;
        // The geotransform has the corner of the first cell whatever the file says its
        // values are; the value itself lies half a cell in.
        shape.firstLongitude = gt[0] + ownX / 2;
        shape.firstLatitude = gt[3] - ownY / 2;
        shape.registration = registration;
        shape.wraps = wraps;
        shape.layout = WideRowLayout;
        shapes.push_back(shape);
    }
    return shapes;
}

}  // namespace quorvel
