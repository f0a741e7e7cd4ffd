#pragma once

#include "grid_geometry.h"
#include "map_settings.h"
#include "record_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr std::size_t WideRecordLength = 2 * WideRecordValues;  // 8642 bytes
inline constexpr std::size_t DatRecordLength = 2 * DatRecordValues;    // 8640 bytes

inline constexpr const char* ElevationFilePattern = "etopo5*.*";

// v with its two bytes exchanged, read as a signed 16-bit value.
constexpr std::int16_t SwapBytes16(std::int16_t v) noexcept {
    auto u = static_cast<std::uint16_t>(v);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u << 8) | (u >> 8)));
}

std::int16_t layoutForName(const std::string& lowerName);
// The exclusive upper bound of the column position: with it, a column position rounded
// to the nearest integer stays within the record.
std::int16_t columnLimitFor(const GridShape& shape);
std::size_t recordLengthFor(const GridShape& grid);

struct ElevationFileChoice {
    std::string listedName;  // entry 0 of the listing, as listed
    std::string lowerName;   // what ElevationFile holds
    std::int16_t layout;
    std::int16_t columnLimit;
};

// The start-up rule over a sorted listing of the current folder: entry 0, its layout
// by the ".dat" rule. Nothing when the listing is empty.
std::optional<ElevationFileChoice> chooseElevationFile(const std::vector<std::string>& listing);

// Stores a choice in the settings: file name, open path, layout, its grid and column limit.
void applyElevationFile(MapSettings& settings, const ElevationFileChoice& choice,
                        const std::filesystem::path& folder);

// Whether a grid given by name (on the command line, Open Grid, a drop) is read as the
// ETOPO5 file rather than through a raster library: a name in ".raw" or holding ".dat"
// (the names the import writes, whose length is then checked as at start-up), or a file
// of exactly an ETOPO5 layout's length. A file that cannot be looked at counts by its
// name alone.
bool readsAsEtopo5File(const std::filesystem::path& path);

inline constexpr const char* MissingFileTitle = "Missing ETOPO5 file";
std::string missingFileMessage(const std::string& currentFolder);

// Opens the settings' elevation file for reading its records. A file that is not exactly
// its grid's records (2160 for ETOPO5) in its layout is refused before a height is
// read, with its name, its length and the length it should have: another grid, a
// picture, a file cut short or run on would otherwise be drawn as noise or as part of a
// map.
void openElevationFile(RecordFile& file, const MapSettings& settings);

// One record's values, in the machine's order exactly as the bytes were read.
struct RowBuffer {
    std::vector<std::int16_t> values;
};

// Reads record n of the open file of the grid into the buffer, made the size of the
// grid's records; the whole record overwrites it. Past the end is "Input past end of
// file".
void readRow(RecordFile& file, const GridShape& grid, long n, RowBuffer& buffer);

// Height in metres of a value as read in the layout.
inline std::int16_t heightIn(std::int16_t value, std::int16_t layout) {
    return layout == DatRowLayout ? SwapBytes16(value) : value;
}
// Height in metres of value i of a row as read in the layout.
inline std::int16_t heightAt(const RowBuffer& buffer, std::int16_t layout, int i) {
    return heightIn(buffer.values[static_cast<std::size_t>(i)], layout);
}

}  // namespace quorvel
