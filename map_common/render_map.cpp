#include "render_map_impl.h"
#include "rounding.h"

namespace quorvel {

std::string progressCaption(float rowPosition) {
    const int percent = static_cast<int>(nearestWhole(rowPosition * 100.0f / 2160.0f));
    return (percent >= 0 ? " " : "") + std::to_string(percent) + "% completed";
}

template class BasicMapRenderer<MapSurface>;

}  // namespace quorvel
