#pragma once

#include <cstdint>

namespace quorvel {

// Which of the scroll bars a picture needs in a window of the given outer size, all in
// twips. A picture exactly as large as the window needs no bar; the corner button goes
// with the vertical bar alone.
struct BarVisibility {
    bool horizontal;
    bool vertical;
    bool corner;
};
BarVisibility barsFor(double outerWidth, double outerHeight, std::int32_t pictureWidth,
                      std::int16_t pictureHeight);

// A bar's maximum in scroll units: how far the picture can move before its far edge
// meets the far edge of the client area. Both sizes are first taken to whole twips.
std::int16_t scrollMaximum(double innerSize, double pictureSize);

// Nearest 16-bit integer, halves to even; beyond the range is "Overflow".
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);

}  // namespace quorvel
