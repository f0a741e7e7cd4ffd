/*
 * Words the progress captions of the drawing and holds the one instantiation of the renderer for
 * MapSurface, which render_map.h declares extern.
 */
#include "render_map_impl.h"
#include "rounding.h"

namespace quorvel {

std::string progressCaption(float rowPosition, const GridShape& grid) {
    const int percent = static_cast<int>(nearestWhole(rowPosition * 100.0f / static_cast<float>(grid.rows)));
    return (percent >= 0 ? " " : "") + std::to_string(percent) + "% completed";
}

std::string projectedProgressCaption(int y, int height) {
    // One row has no last-row distance to divide by, so it counts as complete.
    const int percent = height > 1 ? static_cast<int>(nearestWhole(static_cast<float>(y) * 100.0f / static_cast<float>(height - 1))) : 100;
    return " " + std::to_string(percent) + "% completed";
}

template class BasicMapRenderer<MapSurface>;

}  // namespace quorvel
