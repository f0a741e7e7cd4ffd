#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::test {

// Elevation files that are wrong, or odd, in the ways people's files are, with what a
// drawing of each must show: the error's text, or nothing when the map draws.
struct BadElevationFile {
    const char* name;
    std::string fileName;  // what the folder holds, as listed
    std::function<void(const std::filesystem::path& file)> write;
    std::int16_t scheme;
    std::string message;  // empty: the drawing succeeds
    bool isFolder = false;
    bool refusedBeforeDrawing = false;  // nothing of it is drawn
};

const std::vector<BadElevationFile>& badElevationFiles();

inline void PrintTo(const BadElevationFile& file, std::ostream* os) { *os << file.name; }

}  // namespace quorvel::test
