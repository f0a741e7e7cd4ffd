#pragma once

#include <cmath>

namespace quorvel {

// Places and sizes are kept in twips, the unit the layouts are drawn up in, and turned
// into pixels only where a geometry reaches the window.
inline constexpr int TwipsPerPixel = 15;
// A scroll bar's value counts this many twips.
inline constexpr int TwipsPerScrollUnit = 10;

inline int twipsToPixels(double twips) {
    return static_cast<int>(std::nearbyint(twips / TwipsPerPixel));
}
inline int pixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

// A place and size in twips, relative to the container.
struct TwipsRect {
    int left, top, width, height;
};

}  // namespace quorvel
