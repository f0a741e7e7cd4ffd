#pragma once

#include "elevation_grid.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quorvel {

// The whole elevation file of a layout, record after record from the 90N row: the dat
// layout holds each row from 0 degrees east, most significant byte first; the wide layout
// holds it from 180W to 180E inclusive (its last value repeats its first), least
// significant byte first.
std::vector<std::uint8_t> encodeElevationFile(const ElevationGrid& grid, std::int16_t layout);

// Writes the file of a layout to output, replacing whatever was there whole or not at all.
void writeElevationFile(const std::filesystem::path& output, const ElevationGrid& grid,
                        std::int16_t layout);

}  // namespace quorvel
