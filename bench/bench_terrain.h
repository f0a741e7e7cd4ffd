#pragma once

#include "elevation_file.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace quorvel::bench {

// Smooth continents and basins, so the colour look-ups hit the table the way real
// terrain does rather than at random.
inline std::int16_t terrainHeight(int record, int cell) {
    const double lon = cell * 2.0 * std::numbers::pi / 4320.0;
    const double lat = (record - 1080.5) * std::numbers::pi / 2160.0;
    const double h = 4500.0 * std::sin(3.0 * lon) * std::cos(2.0 * lat) +
                     1500.0 * std::sin(11.0 * lon + 5.0 * lat) - 1200.0;
    return static_cast<std::int16_t>(std::lround(h));
}

// A full-size wide-layout elevation file of that terrain.
inline void writeTerrain(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    std::vector<std::int16_t> record(WideRecordValues);
    for (int n = 1; n <= ElevationRows; ++n) {
        for (int i = 0; i < WideRecordValues; ++i)
            record[static_cast<std::size_t>(i)] = terrainHeight(n, i % 4320);
        out.write(reinterpret_cast<const char*>(record.data()),
                  static_cast<std::streamsize>(WideRecordLength));
    }
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace quorvel::bench
