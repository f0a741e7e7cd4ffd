#include "map_sampling.h"

#include "elevation_file.h"
#include "error.h"
#include "map_choices.h"
#include "rounding.h"

#include <cmath>

namespace quorvel {

namespace {

int nearestInt(float v) { return static_cast<int>(nearestWhole(v)); }

// How a row's cells are mapped onto the picture's columns.
enum class ColumnMapping {
    Identity,  // the row in the file's order
    HalfTurn,  // the row turned by half the globe
};

// The mapping that puts the meridian of the MeridianMode's entry at the middle of the
// map: the file's order where the file's rows already have it there (the wide layout's
// rows, from 180W, have 0; the dat layout's, from 0, have 180), half a turn where not.
// An index without an entry maps the rows in the file's order.
ColumnMapping columnMappingFor(std::int16_t meridianMode, const GridShape& grid) {
    if (meridianMode < 0 || static_cast<std::size_t>(meridianMode) >= CentreMeridians.size())
        return ColumnMapping::Identity;
    const auto centre = static_cast<int>(CentreMeridians[static_cast<std::size_t>(meridianMode)].centre * 60);
    const int apart = (centre - longitudeMinutesOfCell(grid, grid.halfTurnCells())) % (2 * HalfTurnMinutes);
    return apart == 0 ? ColumnMapping::Identity : ColumnMapping::HalfTurn;
}

// The half-turn mapping puts the cell one short of half a turn (2159, not 2160) at the
// left edge; every sum is formed in single precision first.
int cellIndex(float column, ColumnMapping mapping, float halfTurn) {
    if (mapping == ColumnMapping::Identity) return nearestInt(column);
    return column > halfTurn ? nearestInt(column - halfTurn) : nearestInt(column + (halfTurn - 1.0f));
}

}  // namespace

void checkSampleStep(const MapSettings& settings) {
    // The negated comparison also catches NaN; infinity needs its own test.
    if (!(settings.SampleStep > 0.0f) || !std::isfinite(settings.SampleStep)) throw invalidProcedureCallError();
}

std::vector<SampledRow> sampledRows(const MapSettings& settings) {
    const auto rowLimit = static_cast<float>(settings.Grid.rows);
    std::vector<SampledRow> rows;
    float position = 1.0f;
    do {
        rows.push_back({position, nearestInt(position)});
        position += settings.SampleStep;
    } while (position < rowLimit);
    return rows;
}

std::vector<std::int16_t> sampledCells(const MapSettings& settings) {
    const int cells = settings.Grid.recordValues;
    const float limit = settings.ColumnLimit;
    const ColumnMapping mapping = columnMappingFor(settings.MeridianMode, settings.Grid);
    const auto halfTurn = static_cast<float>(settings.Grid.halfTurnCells());
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(cells) + 1);  // at most one sample a cell, and one more
    float column = 0.0f;
    do {
        const int cell = cellIndex(column, mapping, halfTurn);
        if (cell < 0 || cell >= cells) throw subscriptOutOfRangeError();
        out.push_back(static_cast<std::int16_t>(cell));
        column += settings.SampleStep;
    } while (column < limit);
    return out;
}

MapSampling samplingFor(const MapSettings& settings) {
    checkSampleStep(settings);
    return {sampledRows(settings), sampledCells(settings)};
}

int latitudeMinutesOfRecord(const GridShape& grid, int record) {
    return static_cast<int>(std::lround(grid.firstLatitude * 60 - (record - 1) * grid.minutesPerCell()));
}

int longitudeMinutesOfCell(const GridShape& grid, int cell) {
    auto minutes = static_cast<int>(std::lround(grid.firstLongitude * 60 + cell * grid.minutesPerCell()));
    while (minutes >= HalfTurnMinutes) minutes -= 2 * HalfTurnMinutes;
    while (minutes < -HalfTurnMinutes) minutes += 2 * HalfTurnMinutes;
    return minutes;
}

}  // namespace quorvel
