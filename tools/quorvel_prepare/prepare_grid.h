#pragma once

#include "grid_input_error.h"

#include <filesystem>
#include <functional>
#include <string>

namespace quorvel {

enum class Compression { Deflate, Zstd };

struct PrepareOptions {
    int band = 0;  // 0: the dataset's only band
    Compression compression = Compression::Deflate;
    // Called from the thread that prepares, with the part done so far, from 0 to 1.
    std::function<void(double)> progress{};
};

// Writes any longitude-latitude elevation grid GDAL reads (global or regional, by file
// or GDAL dataset name) as a prepared grid: a GeoTIFF of 16-bit heights in metres in
// tiles of 512 x 512, compressed, with internal overviews (see grid_overview.h), the
// input's georeference, and its no-data value (-32768 where that is not a 16-bit value,
// and for a floating-point grid that gives none, whose NaN cells have no data). 16-bit
// heights in metres are copied as they are; any other are converted as etopo5-import
// converts them, value * scale + offset in metres, halves rounded to even. Every file
// behind the input is checked before a cell is read, as etopo5-import checks them, and
// none may be output. Output is replaced whole or not at all: the file is written beside
// it and renamed into place once complete. Throws ImportError naming the input or output
// and the problem.
void prepareGrid(const std::string& input, const std::filesystem::path& output, const PrepareOptions& options = {});

}  // namespace quorvel
