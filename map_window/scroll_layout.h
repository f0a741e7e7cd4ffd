#pragma once

#include <cstdint>

namespace quorvel {

// Which of the scroll bars a picture needs to be seen whole through a client area of the
// given size, all in twips. A shown bar covers a strip of the area: a picture that fits
// one way only while the other bar is hidden needs both. A picture exactly as large as
// the area needs no bar; the corner button goes with the vertical bar alone.
struct BarVisibility {
    bool horizontal;
    bool vertical;
    bool corner;
};
BarVisibility barsFor(double clientWidth, double clientHeight, std::int32_t pictureWidth,
                      std::int32_t pictureHeight, int verticalBarWidth, int horizontalBarHeight);

// A bar's maximum in scroll units: how far the picture can move before its far edge
// meets the far edge of what is seen of it, the client area less the other bar where
// that is shown. Both sizes are first taken to whole twips.
std::int16_t scrollMaximum(double seenSize, double pictureSize);

}  // namespace quorvel
