#include "scroll_layout.h"

#include "error.h"
#include "twips.h"

#include <cmath>
#include <limits>

namespace quorvel {

namespace {

template <typename Int>
Int nearestChecked(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= std::numeric_limits<Int>::min() && r <= std::numeric_limits<Int>::max()))
        throw overflowError();
    return static_cast<Int>(r);
}

}  // namespace

std::int16_t toInt16(double value) { return nearestChecked<std::int16_t>(value); }
std::int32_t toInt32(double value) { return nearestChecked<std::int32_t>(value); }

BarVisibility barsFor(double clientWidth, double clientHeight, std::int32_t pictureWidth,
                      std::int16_t pictureHeight, int verticalBarWidth, int horizontalBarHeight) {
    BarVisibility bars{};
    bars.horizontal = pictureWidth > clientWidth;
    bars.vertical = pictureHeight > clientHeight;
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
