#pragma once

#include "map_projection.h"
#include "map_settings.h"
#include "map_surface.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

inline constexpr std::uint32_t GridDotColour = 127u | (255u << 8) | (255u << 16);
inline constexpr std::uint32_t GridEndColour = 255u | (255u << 8) | (255u << 16);

// Add Grid (m_grid_Click): lays the grid of that entry of GridSpacings over what the
// picture holds. Other indices have no entry and do nothing.
void layGrid(MapSettings& settings, MapSurface& surface, std::int16_t index);

// The same over a map drawn in that projection: over a plate carree at a centre
// meridian entry's centre the grid above, over any other the entry's graticule in the
// map's projection, dotted in the same colours; over a region's map (mapRegionOf) the
// graticule of the region.
void layGrid(MapSettings& settings, MapSurface& surface, std::int16_t index, const MapProjection& drawn);

// A grid of lines every `degrees`: an entry's grid where one has that spacing; over a
// world map another whole number of degrees that divides 90, over a region's map any
// spacing gridSpacingFault allows.
void layGridEvery(MapSettings& settings, MapSurface& surface, double degrees, const MapProjection& drawn);

// Why a spacing cannot be laid over the settings' map, or none when it can: a world map
// takes whole degrees dividing 90, a region any spacing that gives it at most a
// thousand lines each way.
std::optional<std::string> gridSpacingFault(const MapSettings& settings, double degrees);

}  // namespace quorvel
