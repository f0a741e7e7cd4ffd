#pragma once

#include "map_projection.h"
#include "map_settings.h"
#include "map_surface.h"

#include <cstdint>

namespace quorvel {

inline constexpr std::uint32_t GridDotColour = 127u | (255u << 8) | (255u << 16);
inline constexpr std::uint32_t GridEndColour = 255u | (255u << 8) | (255u << 16);

// Add Grid (m_grid_Click): lays the grid of that entry of GridSpacings over what the
// picture holds. Other indices have no entry and do nothing.
void layGrid(MapSettings& settings, MapSurface& surface, std::int16_t index);

// The same over a map drawn in that projection: over a plate carree at a centre
// meridian entry's centre the grid above, over any other the entry's graticule in the
// map's projection, dotted in the same colours.
void layGrid(MapSettings& settings, MapSurface& surface, std::int16_t index, const MapProjection& drawn);

}  // namespace quorvel
