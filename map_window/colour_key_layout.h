#pragma once

#include "twips.h"

namespace quorvel {

// The colour key's layout in twips, each place relative to its container: the frame in
// the window's client area, its captions, swatches and Hide button in the frame.

inline constexpr TwipsRect KeyFrame{120, 120, 3270, 3795};
inline constexpr TwipsRect KeyHideButton{1470, 3360, 750, 330};

// Captions are right-aligned; all their right edges lie at 1905.
inline constexpr TwipsRect keyLabel(int row) {
    return row < 6 ? TwipsRect{210, 420 + 210 * row, 1695, 225}
                   : TwipsRect{525, 420 + 210 * row, 1380, 225};
}
inline constexpr TwipsRect keySwatch(int row) { return {2415, 420 + 210 * row, 645, 225}; }

}  // namespace quorvel
