/*
 * Converts a global elevation grid into an elevation file. The input is opened and checked, then
 * warped row by row into a callback that rounds each height into an ElevationGrid, and the
 * finished grid is encoded and written. Missing cells are counted during the warp and refused
 * after it, so nothing is written unless the whole grid is complete.
 */
#include "etopo5_import.h"

#include "elevation_file.h"
#include "elevation_writer.h"
#include "folder_listing.h"
#include "grid_input.h"
#include "grid_input_messages.h"
#include "replacing_file.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace quorvel {
namespace {

// Row 0 is 90N and a degree has 12 cells, so row 6, column 18 reads as latitude 89.5, longitude
// 1.5.
std::string position(int row, int column) {
    char text[64];
    std::snprintf(text, sizeof text, "latitude %.4f, longitude %.4f", 90.0 - row / double(CellsPerDegree),
                  column / double(CellsPerDegree));
    return text;
}

// Rounds the warped heights of one row into the grid, halves to even.
class HeightRounding {
public:
    // Grid and name are kept by reference and must outlive this object.
    HeightRounding(ElevationGrid& grid, const std::string& name, std::optional<std::int16_t> fill)
        : grid_(grid), name_(name), fill_(fill) {}

    void operator()(int row, const double* heights) {
        for (int c = 0; c < GridColumns; ++c) {
            if (std::isnan(heights[c])) {
                // Without a fill the pass goes on, so that the error can give the full count as
                // well as the first position.
                if (fill_) grid_.at(row, c) = *fill_;
                else if (missing_++ == 0) firstMissing_ = position(row, c);
                continue;
            }
            // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
            const double rounded = std::nearbyint(heights[c]);
            // The range is tested after rounding: 32767.4 is accepted as 32767, while 32767.5
            // becomes 32768 and is refused.
            if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max()) {
                char value[64];
                std::snprintf(value, sizeof value, "%.17g", heights[c]);
                throw ImportError(name_, "the height " + std::string(value) + " at " + position(row, c) +
                                             " is outside the 16-bit range after rounding");
            }
            grid_.at(row, c) = static_cast<std::int16_t>(rounded);
        }
    }

    void checkComplete() const {
        if (missing_ > 0)
            throw ImportError(name_, std::to_string(missing_) + " cell" + (missing_ == 1 ? " has" : "s have") +
                                         " no data, the first at " + firstMissing_ +
                                         "; give --fill HEIGHT to fill them");
    }

private:
    ElevationGrid& grid_;
    const std::string& name_;
    std::optional<std::int16_t> fill_;
    long missing_ = 0;
    std::string firstMissing_;
};

}  // namespace

ElevationGrid readElevation(const std::string& input, const ImportOptions& options,
                            const std::filesystem::path& output) {
    setUpGridInput();
    QuietGdal quiet;
    const SourceGrid source = openCheckedInput(input, options.band, Coverage::GlobalOnly, output);
    ElevationGrid grid;
    HeightRounding rounding(grid, input, options.fill);
    guardedInput(input, [&] {
        // The lambda refers to rounding instead of copying it, so the missing cells are counted in
        // the object that checkComplete asks.
        warpOntoTargetGrid(source, input, options.resampling, options.progress,
                           [&](int row, const double* heights) { rounding(row, heights); });
    });
    rounding.checkComplete();
    return grid;
}

void importElevation(const std::string& input, const std::filesystem::path& output,
                     const ImportOptions& options) {
    const auto layout = layoutForName(toLowerAscii(output.filename().string()));
    // Before the conversion, which would otherwise be lost.
    try {
        ReplacingFile::check(output);
    } catch (const FileError& failure) {
        throw ImportError(output, failure.what());
    }
    const ElevationGrid grid = readElevation(input, options, output);
    writeElevationFile(output, grid, layout);
}

}  // namespace quorvel
