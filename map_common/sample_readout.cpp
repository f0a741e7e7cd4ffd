#include "sample_readout.h"

#include "elevation_file.h"
#include "error.h"
#include "record_file.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quorvel {

namespace {

// Degrees and minutes with the hemisphere's letter; 0 counts as north and east.
std::string angle(int minutes, char positive, char negative) {
    const char hemisphere = minutes < 0 ? negative : positive;
    const int whole = std::abs(minutes);
    return std::to_string(whole / 60) + "\u00B0" + std::to_string(whole % 60) + "\u2032 " + hemisphere;
}

}  // namespace

std::optional<SampleReading> readSampleAt(const MapSettings& drawn, const MapSampling& sampling, int x, int y) {
    const int plottedWidth = std::min<int>(drawn.MapWidth, static_cast<int>(sampling.cells.size()));
    const int plottedHeight = std::min<int>(drawn.MapWidth / 2, static_cast<int>(sampling.rows.size()));
    if (x < 0 || y < 0 || x >= plottedWidth || y >= plottedHeight) return std::nullopt;
    const int record = sampling.rows[static_cast<std::size_t>(y)].record;
    const int cell = sampling.cells[static_cast<std::size_t>(x)];
    try {
        RecordFile file;
        file.open(drawn.ElevationPath.empty() ? std::filesystem::path(drawn.ElevationFile) : drawn.ElevationPath,
                  recordLengthFor(drawn.FileLayout));
        auto buffers = std::make_unique<RowBuffers>();
        readRow(file, drawn.FileLayout, record, *buffers);
        return SampleReading{latitudeMinutesOfRecord(record), longitudeMinutesOfCell(cell, drawn.FileLayout),
                             heightAt(*buffers, drawn.FileLayout, cell)};
    } catch (const Error&) {
        // A file gone or cut since the drawing: the pointer just shows nothing.
        return std::nullopt;
    }
}

std::string readingText(const SampleReading& reading) {
    return angle(reading.latitudeMinutes, 'N', 'S') + "  " + angle(reading.longitudeMinutes, 'E', 'W') + "   " +
           std::to_string(reading.height) + " m";
}

}  // namespace quorvel
