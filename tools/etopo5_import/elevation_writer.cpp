/*
 * Turns a grid of heights into the bytes of an elevation file in either layout and puts them on
 * disk. The file is built in memory first, so the replacement is handed complete contents.
 */
#include "elevation_writer.h"

#include "elevation_file.h"
#include "grid_input_error.h"
#include "replacing_file.h"

namespace quorvel {
namespace {

constexpr int FirstWideColumn = HalfTurnCells;  // 180W is 180E, half way round

void put(std::uint8_t*& out, std::int16_t height, bool mostSignificantFirst) {
    // The unsigned copy keeps the two's complement bits: -2 becomes 0xFFFE, stored as FF FE in the
    // dat layout and FE FF in the wide one.
    const auto bits = static_cast<std::uint16_t>(height);
    const auto high = static_cast<std::uint8_t>(bits >> 8), low = static_cast<std::uint8_t>(bits);
    *out++ = mostSignificantFirst ? high : low;
    *out++ = mostSignificantFirst ? low : high;
}

}  // namespace

std::vector<std::uint8_t> encodeElevationFile(const ElevationGrid& grid, std::int16_t layout) {
    const bool dat = layout == DatRowLayout;
    const int values = dat ? DatRecordValues : WideRecordValues;
    std::vector<std::uint8_t> bytes(recordLengthFor(etopo5Shape(layout)) * ElevationRows);
    std::uint8_t* out = bytes.data();
    for (int row = 0; row < ElevationRows; ++row) {
        for (int i = 0; i < values; ++i) {
            // In the wide layout i = 0 takes column 2160 (180W), i = 2160 wraps to column 0, and i
            // = 4320 is column 2160 again.
            const int column = dat ? i : (FirstWideColumn + i) % GridColumns;
            put(out, grid.at(row, column), dat);
        }
    }
    return bytes;
}

void writeElevationFile(const std::filesystem::path& output, const ElevationGrid& grid,
                        std::int16_t layout) {
    const auto bytes = encodeElevationFile(grid, layout);
    try {
        replaceFileWith(output, bytes.data(), bytes.size());
    } catch (const FileError& failure) {
        throw ImportError(output, failure.what());
    }
}

}  // namespace quorvel
