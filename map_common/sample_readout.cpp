/*
 * Turns a pixel of a drawn map, or a longitude and latitude, into the position and height of the
 * grid cell there, and words that reading for display. A region map's pixel becomes a longitude
 * and latitude, then a cell of the full grid; other maps look up the record and cell in the pass's
 * sampling. Each reading fetches its height afresh from the grid source or the elevation file, so
 * the settings must be those the map was drawn with. No reading comes back as an empty optional.
 */
#include "sample_readout.h"

#include "elevation_file.h"
#include "error.h"
#include "map_request.h"
#include "record_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvel {

namespace {

// Degrees and two-digit minutes with the hemisphere's letter. The equator and the 0 and
// 180 degree meridians belong to neither side and get none.
std::string angle(int minutes, char positive, char negative, int unsided) {
    const int whole = std::abs(minutes);
    std::string text = std::to_string(whole / 60) + "\u00B0" + (whole % 60 < 10 ? "0" : "") +
                       std::to_string(whole % 60) + "\u2032";
    // The number is printed without its sign, so this letter alone tells the sides apart: -75
    // minutes gives 1°15′ S.
    if (whole != 0 && whole != unsided) text += std::string(" ") + (minutes < 0 ? negative : positive);
    return text;
}

}  // namespace

std::optional<SampleReading> readCellAt(const MapSettings& drawn, double longitude, double latitude) {
    const GridShape& grid = drawn.Grid;
    // Adding 0.5 before the floor picks the nearest cell centre, also for negative offsets, where
    // a plain cast would round towards zero.
    int column = static_cast<int>(std::floor((longitude - grid.firstLongitude) * grid.cellsPerDegree + 0.5));
    const int row = static_cast<int>(std::floor((grid.firstLatitude - latitude) * grid.cellsPerDegree + 0.5));
    // The second remainder lifts negative columns into range: with 4320 columns, -1 becomes 4319.
    if (grid.wraps) column = ((column % grid.columns) + grid.columns) % grid.columns;
    if (row < 0 || row >= grid.rows || column < 0 || column >= grid.columns) return std::nullopt;
    try {
        std::int16_t height = 0;
        std::optional<std::int16_t> noData;
        if (drawn.Source) {
            height = drawn.Source->readBlock(0, row, 1, column, 1).front();
            noData = drawn.Source->noData();
        } else {
            RecordFile file;
            file.open(drawn.ElevationPath, recordLengthFor(grid));
            RowBuffer buffer;
            // Rows count from 0 here, but the file's records count from 1.
            readRow(file, grid, row + 1, buffer);
            height = heightAt(buffer, drawn.FileLayout, column);
        }
        if (noData && height == *noData) return std::nullopt;
        const double cellLatitude = grid.firstLatitude - row / grid.cellsPerDegree;
        double cellLongitude = grid.firstLongitude + column / grid.cellsPerDegree;
        // Brings the longitude into -180 up to but not including 180, so 190 becomes -170 and
        // reads as west.
        cellLongitude -= 360.0 * std::floor((cellLongitude + 180.0) / 360.0);
        return SampleReading{static_cast<int>(std::lround(cellLatitude * 60.0)),
                             static_cast<int>(std::lround(cellLongitude * 60.0)), height};
    } catch (const std::exception&) {
        // A file gone or cut since the drawing: the pointer just shows nothing.
        return std::nullopt;
    }
}

namespace {

// A region map's reading is the full resolution's cell under the pixel's centre,
// whichever level drew it.
std::optional<SampleReading> readRegionSampleAt(const MapSettings& drawn, const GeoRegion& region, int x, int y) {
    const int width = drawn.MapWidth, height = mapHeightFor(drawn);
    if (x < 0 || y < 0 || x >= width || y >= height) return std::nullopt;
    return readCellAt(drawn, region.west + (x + 0.5) * region.longitudeSpan() / width,
                      region.north - (y + 0.5) * region.latitudeSpan() / height);
}

}  // namespace

std::optional<SampleReading> readSampleAt(const MapSettings& drawn, const MapSampling& sampling, int x, int y) {
    // Region maps leave here without using the sampling.
    if (const auto region = mapRegionOf(drawn)) return readRegionSampleAt(drawn, *region, x, y);
    // The smaller of picture and sampling bounds both lookups below; an empty sampling gives 0, so
    // no pixel has a reading.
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
    // Latitude passes 0 as its unsided value because only the equator lacks a letter; longitude
    // also exempts the half turn.
    return angle(reading.latitudeMinutes, 'N', 'S', 0) + "  " +
           angle(reading.longitudeMinutes, 'E', 'W', HalfTurnMinutes) + "   " +
           std::to_string(reading.height) + " m";
}

}  // namespace quorvel
