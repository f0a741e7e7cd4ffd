/*
 * Rounds a double first and checks the range afterwards, so 32767.4 fits 16 bits while 32767.5
 * throws.
 */
#include "rounding.h"

#include "error.h"

#include <cmath>
#include <limits>

namespace quorvel {

namespace {

template <typename Int>
Int nearestChecked(double value) {
    const double r = std::nearbyint(value);
    // Negated so that NaN, which fails both comparisons, throws too.
    if (!(r >= std::numeric_limits<Int>::min() && r <= std::numeric_limits<Int>::max()))
        throw overflowError();
    return static_cast<Int>(r);
}

}  // namespace

std::int16_t toInt16(double value) { return nearestChecked<std::int16_t>(value); }
std::int32_t toInt32(double value) { return nearestChecked<std::int32_t>(value); }

}  // namespace quorvel
