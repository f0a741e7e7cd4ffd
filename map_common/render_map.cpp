#include "grid_geometry.h"
#include "render_map_impl.h"
#include "rounding.h"

namespace quorvel {

std::string progressCaption(float rowPosition) {
    const int percent = static_cast<int>(nearestWhole(rowPosition * 100.0f / static_cast<float>(ElevationRows)));
    return (percent >= 0 ? " " : "") + std::to_string(percent) + "% completed";
}

template class BasicMapRenderer<MapSurface>;

}  // namespace quorvel
