#pragma once

#include "elevation_grid.h"
#include "import_error.h"

#include <string>
#include <vector>

namespace quorvel {

// Where the cells of a global 5-minute grid lie in a 2-D netCDF variable.
struct GridPlacement {
    int varId = -1;
    std::string name;
    bool latitudeFirst = true;  // stored as (latitude, longitude) rather than transposed
    std::vector<double> latitudes;
    std::vector<double> longitudes;
    // Latitude index of output row r: rowStart + r * rowStep.
    long rowStart = 0;
    long rowStep = 1;
    // Longitude index of output column c: (columnOffset + columnStep * c) mod 4320.
    long columnOffset = 0;
    long columnStep = 1;

    std::size_t latitudeIndex(int row) const {
        return static_cast<std::size_t>(rowStart + rowStep * row);
    }
    std::size_t longitudeIndex(int column) const;
};

// Finds the elevation variable of an open netCDF dataset (the one named, or else the only
// 2-D variable on latitude and longitude coordinates) and checks that it is a global grid
// at 5-minute spacing: 4320 longitudes around the globe, starting on a whole 5-minute step,
// and 2161 latitudes from pole to pole or 2160 from 90N down to 5 minutes north of 90S.
// Coordinates may run either way; longitudes may be off the exact step by a tenth of a
// cell, since real files store a rounded spacing. Throws GridError.
GridPlacement findElevationGrid(int ncid, const std::string& variableName = {});

// Reads the variable's values into the output order. Every value, the 90S row included,
// must be a whole number of metres within the 16-bit range and no fill or missing value;
// packed variables are unpacked first. Throws GridError naming the first bad value.
ElevationGrid readElevationGrid(int ncid, const GridPlacement& placement);

}  // namespace quorvel
