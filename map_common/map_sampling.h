#pragma once

#include "map_settings.h"

#include <cstdint>
#include <vector>

namespace quorvel {

// One row of a drawing pass: its row position, in record units and single precision as
// the pass advances it, and the record that position reads.
struct SampledRow {
    float position;
    int record;  // from 1
};

// A SampleStep that is not a positive finite number would never end a row: it is
// "Invalid procedure call or argument".
void checkSampleStep(const MapSettings& settings);

// The rows a pass draws, from picture row 0 down: the same single-precision running sum
// and rounding as the pass. SampleStep must have passed checkSampleStep.
std::vector<SampledRow> sampledRows(const MapSettings& settings);

// The cell of the row buffer that each sample of a row reads, from picture column 0:
// the same running sum, rounding and meridian rule as the pass. The rule puts the
// meridian of the MeridianMode's entry at the middle of the map, in either layout. A
// row may have one sample more than the picture is wide; that one falls outside and is
// never seen. A cell outside the row buffer is "Subscript out of range".
std::vector<std::int16_t> sampledCells(const MapSettings& settings);

// Both, for everything that must agree with the pass about which sample made a pixel.
struct MapSampling {
    std::vector<SampledRow> rows;
    std::vector<std::int16_t> cells;
};
MapSampling samplingFor(const MapSettings& settings);

// Where on Earth a sample of the grid lies, to the nearest arc-minute: the latitude of
// record r is the first row's less r - 1 cells, the longitude of cell c the first
// value's plus c cells, given from 180W up to (not including) 180E, the same meridian.
// For the ETOPO5 file, 90N - (r - 1) x 5', and 180W + c x 5' in the wide layout and
// c x 5' in the dat layout.
int latitudeMinutesOfRecord(const GridShape& grid, int record);
int longitudeMinutesOfCell(const GridShape& grid, int cell);

}  // namespace quorvel
