#pragma once

namespace quorvel {

// The 5-minute grid of the elevation file: its rows run from 90N southwards, the 90S
// row left out, and each row once round the globe. Everything that counts rows, cells
// or degrees of it, the program and the import alike, counts from here.
inline constexpr int MinutesPerCell = 5;
inline constexpr int CellsPerDegree = 60 / MinutesPerCell;
inline constexpr int ElevationRows = 180 * CellsPerDegree;  // 2160
inline constexpr int GridColumns = 360 * CellsPerDegree;    // 4320 cells round a parallel
// The cells from a meridian to the one opposite: the wide layout's rows start there, at
// 180W, and the half-turn mapping of the 180-degree map turns the rows by as much.
inline constexpr int HalfTurnCells = GridColumns / 2;
inline constexpr int HalfTurnMinutes = 180 * 60;

// The values of one record in each layout: the dat layout holds the row from 0 degrees
// east; the wide layout from 180W to 180E inclusive, its last value repeating its first.
inline constexpr int DatRecordValues = GridColumns;
inline constexpr int WideRecordValues = GridColumns + 1;

// The exclusive upper bound of the column position in each layout (ColumnLimit): with
// these, a column position rounded to the nearest integer stays within the record.
inline constexpr int WideColumnLimit = GridColumns;
inline constexpr int DatColumnLimit = GridColumns - 1;

}  // namespace quorvel
