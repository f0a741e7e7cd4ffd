#pragma once

#include "map_settings.h"
#include "map_surface.h"

#include <cstdint>

namespace quorvel {

inline constexpr std::uint32_t GridDotColour = 127u | (255u << 8) | (255u << 16);
inline constexpr std::uint32_t GridEndColour = 255u | (255u << 8) | (255u << 16);

// Add Grid: entry 0 lays the 10 degree grid, entry 1 the 30 degree grid, over what the
// picture holds. Other indices have no entry and do nothing.
void m_grid_Click(MapSettings& settings, MapSurface& surface, std::int16_t index);

}  // namespace quorvel
