#pragma once

#include "shell_command.h"

#include <gdal.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

inline constexpr const char* RealGridFile = QUORVEL_PACKAGED_GRID;

// SHA-256 of the files etopo5-import made from ferret-datasets' ETOPO5 grid before it read
// through GDAL; the import must go on making exactly these.
inline constexpr const char* RealWideHash = "3a33e87f1f68aa81334a4e823808b92abf88945ae6072d40d29e739ccb572a72";
inline constexpr const char* RealDatHash = "471d3dd534144aa9a6551fe3e76320a06a45dade6fd8d45f7d6ad981d59f93c3";

// A raster as a test wants it; the defaults make a global 1-degree grid from 0E and 90N.
struct RasterShape {
    int width = 360, height = 180;
    std::array<double, 6> transform{0, 1, 0, 90, 0, -1};
    GDALDataType type = GDT_Float32;
    int bands = 1;
    std::optional<double> noData{};
    std::string srs = "EPSG:4326";  // empty: none
    bool georeferenced = true;
    // The value of band b (from 1) at column x, row y (from 0, as stored).
    std::function<double(int band, int x, int y)> value = [](int, int, int) { return 0.0; };
    std::string driver = "GTiff";
    std::vector<std::string> creationOptions{};
    std::string unit{};  // the heights' unit, as the band says it; empty: none
};

void writeRaster(const std::filesystem::path& file, const RasterShape& shape);

// The real grid north-up as GDAL reads it: 2161 rows from 90N to 90S, 4320 columns from 0E.
std::vector<float> readRealGrid();

// Runs a shell command (GDAL's command-line tools) and says whether it succeeded.
bool run(const std::string& command);
std::string sha256Of(const std::filesystem::path& file);

// The heights of an elevation file of the dat layout, 2160 rows of 4320 from 0E.
std::vector<std::int16_t> readDatFile(const std::filesystem::path& file);

}  // namespace quorvel::test
