#pragma once

#include <cstdint>

namespace quorvel {

// The nearest whole number, halves to even: what std::nearbyint gives under the default
// rounding mode, without the library call, which costs more than the rest of a sample.
// Adding 2^23 to a float below 2^23 leaves no bits below the units, so the processor's
// own rounding of that sum (to nearest, halves to even) rounds v; taking 2^23 away again
// is exact. Floats from 2^23 up are whole already; NaN stays NaN.
inline float nearestWhole(float v) {
    constexpr float TwoTo23 = 8388608.0f;
    if (v >= 0.0f) return v < TwoTo23 ? (v + TwoTo23) - TwoTo23 : v;
    if (v < 0.0f) return v > -TwoTo23 ? -((-v + TwoTo23) - TwoTo23) : v;
    return v;
}

// The nearest 16-bit or 32-bit integer, halves to even; beyond the range, or NaN, is
// "Overflow".
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);

}  // namespace quorvel
