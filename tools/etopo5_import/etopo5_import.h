#pragma once

#include "elevation_grid.h"
#include "grid_input_error.h"
#include "grid_warp.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quorvel {

struct ImportOptions {
    Resampling resampling = Resampling::Auto;
    int band = 0;                       // 0: the dataset's only band
    std::optional<std::int16_t> fill{}; // the height of cells without data; none: refuse them
    bool progress = false;              // GDAL's progress bar on the standard output
};

// Reads any global longitude-latitude grid GDAL opens (a file name, a GDAL dataset name
// such as NETCDF:"file":variable, or a /vsizip/ or /vsigzip/ name) onto the 5-minute
// grid of the elevation file, heights rounded to whole metres, halves to even. Every
// file behind the input is checked before any cell is read (see checkFilesBehind), and
// none of them may be output, when one is given. Throws ImportError naming the input
// (or output) and the problem: a file that is not regular or is cut short, a grid that
// is not global or not in longitudes and latitudes, finer than one arc-second, in a unit
// that is not a length, more than one band, cells without data (unless filled), a
// height outside 16 bits.
ElevationGrid readElevation(const std::string& input, const ImportOptions& options = {},
                            const std::filesystem::path& output = {});

// Converts input into an elevation file at output, in the layout that output's name
// selects by the same rule as the program's start-up. Where output goes is checked
// before the input is read. Output is replaced whole or not at all; a refused input
// leaves it as it was.
void importElevation(const std::string& input, const std::filesystem::path& output,
                     const ImportOptions& options = {});

}  // namespace quorvel
