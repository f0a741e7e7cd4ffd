#pragma once

namespace quorvel::test {

// Heights that reach every band of every scheme and differ from cell to cell and from
// record to record, so a wrong cell, record or meridian shows in the picture.
inline int patternHeight(int record, int cell) {
    // -8000..7999 m, stepping through the bands along a row and drifting row by row.
    return (record * 37 + cell * 11 + (cell / 97) * 389) % 16000 - 8000;
}

}  // namespace quorvel::test
