#include "sample_readout.h"

#include "elevation_file.h"
#include "error.h"
#include "record_file.h"

#include <algorithm>
#include <cstdlib>

namespace quorvel {

namespace {

// Degrees and two-digit minutes with the hemisphere's letter. The equator and the 0 and
// 180 degree meridians belong to neither side and get none.
std::string angle(int minutes, char positive, char negative, int unsided) {
    const int whole = std::abs(minutes);
    std::string text = std::to_string(whole / 60) + "\u00B0" + (whole % 60 < 10 ? "0" : "") +
                       std::to_string(whole % 60) + "\u2032";
    if (whole != 0 && whole != unsided) text += std::string(" ") + (minutes < 0 ? negative : positive);
    return text;
}

}  // namespace

std::optional<SampleReading> readSampleAt(const MapSettings& drawn, const MapSampling& sampling, int x, int y) {
    const int plottedWidth = std::min<int>(drawn.MapWidth, static_cast<int>(sampling.cells.size()));
    const int plottedHeight = std::min<int>(mapHeightFor(drawn), static_cast<int>(sampling.rows.size()));
    if (x < 0 || y < 0 || x >= plottedWidth || y >= plottedHeight) return std::nullopt;
    const int record = sampling.rows[static_cast<std::size_t>(y)].record;
    const int cell = sampling.cells[static_cast<std::size_t>(x)];
    try {
        RecordFile file;
        file.open(drawn.ElevationPath, recordLengthFor(drawn.Grid));
        RowBuffer buffer;
        readRow(file, drawn.Grid, record, buffer);
        return SampleReading{latitudeMinutesOfRecord(drawn.Grid, record), longitudeMinutesOfCell(drawn.Grid, cell),
                             heightAt(buffer, drawn.FileLayout, cell)};
    } catch (const Error&) {
        // A file gone or cut since the drawing: the pointer just shows nothing.
        return std::nullopt;
    }
}

std::string readingText(const SampleReading& reading) {
    return angle(reading.latitudeMinutes, 'N', 'S', 0) + "  " +
           angle(reading.longitudeMinutes, 'E', 'W', HalfTurnMinutes) + "   " +
           std::to_string(reading.height) + " m";
}

}  // namespace quorvel
