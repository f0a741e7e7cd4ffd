/*
 * Decides which scroll bars a picture needs and how far a bar can scroll, by plain arithmetic
 * without state.
 */
#include "scroll_layout.h"

#include "rounding.h"
#include "twips.h"

namespace quorvel {

BarVisibility barsFor(double clientWidth, double clientHeight, std::int32_t pictureWidth,
                      std::int32_t pictureHeight, int verticalBarWidth, int horizontalBarHeight) {
    BarVisibility bars{};
    bars.horizontal = pictureWidth > clientWidth;
    bars.vertical = pictureHeight > clientHeight;
    // A picture 120 by 95 in an area 100 by 100 with bars 10 thick needs the horizontal bar, which
    // leaves 90 of height, so the vertical one follows.
    if (bars.horizontal && !bars.vertical) bars.vertical = pictureHeight > clientHeight - horizontalBarHeight;
    if (bars.vertical && !bars.horizontal) bars.horizontal = pictureWidth > clientWidth - verticalBarWidth;
    bars.corner = bars.vertical;
    return bars;
}

std::int16_t scrollMaximum(double seenSize, double pictureSize) {
    const std::int32_t a = toInt32(seenSize);
    const std::int32_t b = toInt32(pictureSize);
    return toInt16((static_cast<double>(b) - static_cast<double>(a)) / TwipsPerScrollUnit);
}

}  // namespace quorvel
