#pragma once

#include <cstdint>
#include <filesystem>

namespace quorvel {

// The lowest and highest height of a grid, in metres.
struct HeightRange {
    std::int16_t lowest;
    std::int16_t highest;
};

// The lowest and highest height of every value of an elevation file of the layout, in
// one read from start to end; the wide layout's repeated last value of a record counts
// like the others, and a part record at the end is read as far as it goes. Throws
// FileError when the file cannot be read, std::runtime_error when it holds no height.
HeightRange elevationHeightRange(const std::filesystem::path& file, std::int16_t layout);

}  // namespace quorvel
