#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// The colour value (red + 256 green + 65536 blue) of every 16-bit height as the GDAL
// loaded paints it for `gdaldem color-relief` with this colour text, indexed by the
// height's 16 bits: GDAL runs on a grid of every height, so its own interpolation and
// rounding decide each colour. P% entries are taken over lowest to highest, the grid's
// extremes. The text must already have been checked (ColourTableFile): GDAL reads much
// that is wrong without a word. Failures throw std::runtime_error with GDAL's message.
std::vector<std::uint32_t> gdaldemHeightColours(const std::string& colourText, int lowest, int highest);

}  // namespace quorvel
