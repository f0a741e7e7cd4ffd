#include "render_map_impl.h"

namespace quorvel {

std::string progressCaption(float rowPosition) {
    int percent = render_detail::nearestInt(rowPosition * 100.0f / 2160.0f);
    return (percent >= 0 ? " " : "") + std::to_string(percent) + "% completed";
}

template class BasicMapRenderer<MapSurface>;

}  // namespace quorvel
