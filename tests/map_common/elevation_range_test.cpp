/*
 * Finds the lowest and highest height of a complete file in each layout, with one extreme planted
 * in a late record and the other in the last cell of a wide row.
 */
#include "elevation_file.h"
#include "elevation_range.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ElevationHeightRange, WholeFileOfEitherLayout) {
    test::TempFolder folder;
    for (const bool dat : {false, true}) {
        const std::filesystem::path file = folder / (dat ? "etopo5.dat" : "etopo5.raw");
        test::writeElevationFile(file, dat, ElevationRows, [](int record, int cell) {
            if (record == 2160 && cell == 7) return std::int16_t{-11000};  // a record no map draws
            if (record == 1 && cell == (WideRecordValues - 1)) return std::int16_t{9000};  // the repeated value
            return static_cast<std::int16_t>(record - cell);
        });
        const HeightRange range = elevationHeightRange(file, dat ? DatRowLayout : WideRowLayout);
        EXPECT_EQ(range.lowest, -11000);
        // A dat row has no such last cell, so 9000 is never written there and the highest is
        // record 2160 at cell 0.
        EXPECT_EQ(range.highest, dat ? 2160 : 9000);
    }
}

}  // namespace
}  // namespace quorvel
