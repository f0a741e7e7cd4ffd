#pragma once

#include <cstdint>

namespace quorvel {

// Half a turn of the globe, in arc-minutes.
inline constexpr int HalfTurnMinutes = 180 * 60;

// Where a grid's values sit: on the crossings of its lines (the first row lies on the
// grid's north edge) or in the middle of the cells that fill between them.
enum class GridRegistration {
    GridLines,
    CellCentred,
};

// The shape of an elevation grid as its reader gives it: everything that counts rows,
// cells or degrees of a grid takes its numbers from here, so that one grid may differ
// from another in size, extent and resolution.
struct GridShape {
    int columns = 0;           // distinct cells along a row
    int rows = 0;              // records, from the north down
    int recordValues = 0;      // values one record holds: columns, or one more that repeats the first
    double firstLongitude = 0; // degrees east of the record's first value
    double firstLatitude = 0;  // degrees north of the first record's values
    double cellsPerDegree = 0; // cells to a degree, along rows and down columns alike
    GridRegistration registration = GridRegistration::GridLines;
    bool wraps = false;        // the columns go once round the globe
    std::int16_t layout = 0;   // the record layout the reader reads the values in

    // The cells from a meridian to the one opposite, for a grid that wraps: the rows of
    // a map turned to the other centre meridian are turned by as much.
    int halfTurnCells() const { return columns / 2; }
    double minutesPerCell() const { return 60.0 / cellsPerDegree; }
};

}  // namespace quorvel
