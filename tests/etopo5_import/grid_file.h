#pragma once

#include <netcdf.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

// A distinct height for every 5-minute cell, so that a row or column out of place, or
// the wrong meridian first, shows in the output. Cells count from 0N and 0E.
double cellPattern(int latitudeCell, int longitudeCell);

// A netCDF grid as a test wants it; the defaults make a valid global grid stored south
// row first, as the real ETOPO5 file is.
struct GridSpec {
    nc_type type = NC_SHORT;
    int rows = 2161;
    double firstLatitude = -90;
    double latitudeStep = 1.0 / 12;
    int columns = 4320;
    double firstLongitude = 0;
    double longitudeStep = 1.0 / 12;
    bool latitudeFirst = true;  // (latitude, longitude), else transposed
    std::string latitudeName = "lat";
    std::string longitudeName = "lon";
    std::string latitudeUnits = "degrees_north";
    std::string longitudeUnits = "degrees_east";
    bool coordinateVariables = true;
    bool gridVariable = true;
    std::vector<std::string> otherGrids{};  // further 2-D variables on the same axes, all zero
    std::vector<std::pair<std::string, double>> attributes{};  // in the variable's own type
    // The value stored at the cell of the given latitude and longitude, in degrees.
    std::function<double(double latitude, double longitude)> stored{};
};

inline constexpr const char* GridVariable = "elevation";

int latitudeCellOf(double latitude);
int longitudeCellOf(double longitude);  // from 0E, 0 to 4319

// The default stored value: cellPattern at the cell of the coordinates.
double patternAt(double latitude, double longitude);

void writeGrid(const std::filesystem::path& file, const GridSpec& shape);

}  // namespace quorvel::test
