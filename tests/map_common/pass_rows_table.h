#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel::test {

// The rows and samples of a complete pass, by map size and layout: how many rows, how
// many samples a row, the first five records read and the last.
struct PassRows {
    std::int16_t width;
    bool dat;
    int rows;
    std::size_t samplesPerRow;
    std::array<int, 5> firstRecords;
    int lastRecord;
};

inline constexpr PassRows PassRowsTable[] = {
    {640, false, 320, 640, {1, 8, 14, 21, 28}, 2154},   {640, true, 320, 640, {1, 8, 14, 21, 28}, 2154},
    {800, false, 400, 801, {1, 6, 12, 17, 23}, 2156},   {800, true, 400, 801, {1, 6, 12, 17, 23}, 2155},
    {1024, false, 512, 1024, {1, 5, 9, 14, 18}, 2157},  {1024, true, 512, 1024, {1, 5, 9, 14, 18}, 2156},
    {1200, false, 600, 1200, {1, 5, 8, 12, 15}, 2157},  {1200, true, 600, 1201, {1, 5, 8, 12, 15}, 2157},
    {1600, false, 800, 1601, {1, 4, 6, 9, 12}, 2158},   {1600, true, 800, 1600, {1, 4, 6, 9, 12}, 2158},
    {4320, false, 2159, 4320, {1, 2, 3, 4, 5}, 2159},   {4320, true, 2160, 4320, {1, 2, 3, 4, 5}, 2159},
};

}  // namespace quorvel::test
