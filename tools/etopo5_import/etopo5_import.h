#pragma once

#include "elevation_grid.h"
#include "import_error.h"

#include <filesystem>
#include <string>

namespace quorvel {

// Reads the elevation grid of a netCDF file: the variable named, or else the only 2-D
// variable on latitude and longitude. Throws ImportError naming the file and the problem.
ElevationGrid readNetcdfElevation(const std::filesystem::path& input,
                                  const std::string& variableName = {});

// Converts input into an elevation file at output, in the layout that output's name
// selects by the same rule as the program's start-up. Output is replaced whole or not at
// all; a refused input leaves it as it was.
void importElevation(const std::filesystem::path& input, const std::filesystem::path& output,
                     const std::string& variableName = {});

}  // namespace quorvel
