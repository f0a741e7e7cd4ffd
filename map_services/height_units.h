#pragma once

#include <optional>

namespace quorvel {

// Metres in one of a grid band's units of height (GDAL's unit type: "m", "metres",
// "ft", "US survey foot", ...); none for a unit that is not a length. A band that does
// not say is taken to be in metres, as elevation grids are.
std::optional<double> metresPerUnit(const char* unit);

}  // namespace quorvel
