#pragma once

#include "grid_shape.h"

#include <cstdint>

namespace quorvel {

// The 5-minute grid of the ETOPO5 file: its rows run from 90N southwards, the 90S row
// left out, and each row once round the globe. Its reader and the import count rows,
// cells and degrees of it from here; the drawing takes them from the file's GridShape.
inline constexpr int MinutesPerCell = 5;
inline constexpr int CellsPerDegree = 60 / MinutesPerCell;
inline constexpr int ElevationRows = 180 * CellsPerDegree;  // 2160
inline constexpr int GridColumns = 360 * CellsPerDegree;    // 4320 cells round a parallel
// The cells from a meridian to the one opposite: the wide layout's rows start there, at
// 180W, and the half-turn mapping of the 180-degree map turns the rows by as much.
inline constexpr int HalfTurnCells = GridColumns / 2;

// The values of one record in each layout: the dat layout holds the row from 0 degrees
// east; the wide layout from 180W to 180E inclusive, its last value repeating its first.
inline constexpr int DatRecordValues = GridColumns;
inline constexpr int WideRecordValues = GridColumns + 1;

inline constexpr std::int16_t WideRowLayout = 0;
inline constexpr std::int16_t DatRowLayout = 1;

// The ETOPO5 file's grid in either layout, as its reader gives it.
constexpr GridShape etopo5Shape(std::int16_t layout) {
    const bool dat = layout == DatRowLayout;
    return {.columns = GridColumns,
            .rows = ElevationRows,
            .recordValues = dat ? DatRecordValues : WideRecordValues,
            .firstLongitude = dat ? 0.0 : -180.0,
            .firstLatitude = 90.0,
            .cellsPerDegree = CellsPerDegree,
            .registration = GridRegistration::GridLines,
            .wraps = true,
            .layout = layout};
}

}  // namespace quorvel
