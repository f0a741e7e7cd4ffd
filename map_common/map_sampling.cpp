/*
 * Works out which record and cell each picture pixel reads, and where those samples lie on Earth.
 * Rows and columns advance by the same SampleStep in separate running sums, and samplingFor checks
 * the step before either loop starts. The placement code takes its corner from the first entries.
 */
#include "map_sampling.h"

#include "elevation_file.h"
#include "error.h"
#include "grid_geometry.h"
#include "map_choices.h"
#include "rounding.h"

#include <cmath>

namespace quorvel {

namespace {

constexpr float RowLimit = ElevationRows;
constexpr float HalfTurn = HalfTurnCells;

int nearestInt(float v) { return static_cast<int>(nearestWhole(v)); }

// The half-turn mapping puts the cell one short of half a turn (2159, not 2160) at the
// left edge; every sum is formed in single precision first.
int cellIndex(float column, ColumnMapping mapping) {
    if (mapping == ColumnMapping::Identity) return nearestInt(column);
    // Column 0 reads cell 2159 and column 2160 reads 4319; columns beyond that continue from the
    // start of the record.
    return column > HalfTurn ? nearestInt(column - HalfTurn) : nearestInt(column + (HalfTurn - 1.0f));
}

}  // namespace

void checkSampleStep(const MapSettings& settings) {
    // The negated comparison also catches NaN; infinity needs its own test.
    if (!(settings.SampleStep > 0.0f) || !std::isfinite(settings.SampleStep)) throw invalidProcedureCallError();
}

std::vector<SampledRow> sampledRows(const MapSettings& settings) {
    std::vector<SampledRow> rows;
    float position = 1.0f;
    // The body runs before the test, so there is at least one row and front() is valid.
    do {
        rows.push_back({position, nearestInt(position)});
        position += settings.SampleStep;
    } while (position < RowLimit);
    return rows;
}

std::vector<std::int16_t> sampledCells(const MapSettings& settings) {
    const int cells = settings.FileLayout == DatRowLayout ? DatRecordValues : WideRecordValues;
    const float limit = settings.ColumnLimit;
    const ColumnMapping mapping = columnMappingFor(settings.MeridianMode);
    std::vector<std::int16_t> out;
    out.reserve(WideRecordValues + 1);  // at most one sample a cell, and one more
    float column = 0.0f;
    do {
        const int cell = cellIndex(column, mapping);
        // Checked while still an int, before the value is narrowed to 16 bits.
        if (cell < 0 || cell >= cells) throw subscriptOutOfRangeError();
        out.push_back(static_cast<std::int16_t>(cell));
        // Repeated addition keeps the accumulated rounding, which an index times the step would
        // not reproduce.
        column += settings.SampleStep;
    } while (column < limit);
    return out;
}

MapSampling samplingFor(const MapSettings& settings) {
    checkSampleStep(settings);
    return {sampledRows(settings), sampledCells(settings)};
}

int latitudeMinutesOfRecord(int record) { return 90 * 60 - (record - 1) * MinutesPerCell; }

int longitudeMinutesOfCell(int cell, std::int16_t layout) {
    // In the dat layout cell 3000 gives 15000 minutes, which wraps to -6600, or 110W.
    int minutes = cell * MinutesPerCell - (layout == DatRowLayout ? 0 : HalfTurnMinutes);
    while (minutes >= HalfTurnMinutes) minutes -= 2 * HalfTurnMinutes;
    while (minutes < -HalfTurnMinutes) minutes += 2 * HalfTurnMinutes;
    return minutes;
}

}  // namespace quorvel
