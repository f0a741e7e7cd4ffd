/*
 * Checks the colour key's fixed layout in twips, with no window shown: captions against swatches,
 * the stack against the Hide button and frame, and two exact captions.
 */
#include "colour_key.h"
#include "colour_key_layout.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ColourKey, RowsAreRightAlignedToOneEdgeAndStackedEvenly) {
    EXPECT_EQ(ColourKeyRows.size(), 13u);
    for (int row = 0; row < KeyRowCount; ++row) {
        TwipsRect label = keyLabel(row);
        EXPECT_EQ(label.left + label.width, 1905) << row;
        EXPECT_EQ(label.top, keySwatch(row).top) << row;
        // Row 0 starts at 420 and row 12 at 420 + 2520 = 2940.
        EXPECT_EQ(label.top, 420 + 210 * row) << row;
    }
    // The last row sits above the Hide button, inside the frame.
    EXPECT_LT(keySwatch(12).top + keySwatch(12).height, KeyHideButton.top);
    EXPECT_LT(KeyHideButton.top + KeyHideButton.height, KeyFrame.height);
    EXPECT_STREQ(ColourKeyRows[1].caption, "0 to  100 m");
    EXPECT_STREQ(ColourKeyRows[12].caption, "     over 5300 m");
}

}  // namespace
}  // namespace quorvel
