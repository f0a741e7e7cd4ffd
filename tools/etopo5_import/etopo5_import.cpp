#include "etopo5_import.h"

#include "dataset_files.h"
#include "elevation_file.h"
#include "elevation_writer.h"
#include "folder_listing.h"
#include "gdal_file_guard.h"
#include "gdal_messages.h"
#include "input_file.h"
#include "regular_file.h"
#include "replacing_file.h"
#include "source_grid.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

namespace quorvel {
namespace {

void setUpGdal() {
    static std::once_flag done;
    std::call_once(done, [] {
        GDALAllRegister();
        // GDAL's block cache would take a twentieth of the machine's memory; reading in
        // blocks needs far less.
        GDALSetCacheMax64(BlockCacheBytes);
        // Raw formats' sizes are compared with their layout only when asked (and then
        // with room for sparse files: checkFilesBehind compares them exactly).
        CPLSetConfigOption("RAW_CHECK_FILE_SIZE", "YES");
        guardGdalFiles();
    });
}

// A failure while GDAL read, told by the guard's reason when the guard refused a file.
template <typename Step>
auto guarded(const std::string& input, Step&& step) {
    takeGuardRefusal();
    try {
        return step();
    } catch (const ImportError&) {
        if (auto refusal = takeGuardRefusal())
            throw ImportError(input, problemOfFileBehind(input, refusal->file, refusal->problem));
        throw;
    }
}

// The output may be none of the files the input reads: the import would replace the
// user's grid with its own.
void checkNotRead(const std::vector<std::filesystem::path>& read, const std::string& input,
                  const std::filesystem::path& output) {
    const auto inputFile = fileOfDatasetName(input);
    for (const auto& file : read) {
        if (!sameFile(file, output)) continue;
        if (sameFile(file, inputFile))
            throw ImportError(output, "it is the input, " + input + ", itself; give the output another name");
        throw ImportError(output, "it is " + file.string() + ", which the input reads; give the output another name");
    }
}

std::string position(int row, int column) {
    char text[64];
    std::snprintf(text, sizeof text, "latitude %.4f, longitude %.4f", 90.0 - row / double(CellsPerDegree),
                  column / double(CellsPerDegree));
    return text;
}

// Rounds the warped heights of one row into the grid, halves to even.
class HeightRounding {
public:
    HeightRounding(ElevationGrid& grid, const std::string& name, std::optional<std::int16_t> fill)
        : grid_(grid), name_(name), fill_(fill) {}

    void operator()(int row, const double* heights) {
        for (int c = 0; c < GridColumns; ++c) {
            if (std::isnan(heights[c])) {
                if (fill_) grid_.at(row, c) = *fill_;
                else if (missing_++ == 0) firstMissing_ = position(row, c);
                continue;
            }
            const double rounded = std::nearbyint(heights[c]);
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
    setUpGdal();
    checkInputFile(input);
    QuietGdal quiet;
    const SourceGrid source = guarded(input, [&] { return openSourceGrid(input, options.band); });
    auto read = guarded(input, [&] { return checkFilesBehind(source.dataset.get(), input); });
    read.push_back(fileOfDatasetName(input));
    if (!output.empty()) checkNotRead(read, input, output);
    ElevationGrid grid;
    HeightRounding rounding(grid, input, options.fill);
    guarded(input, [&] {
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
