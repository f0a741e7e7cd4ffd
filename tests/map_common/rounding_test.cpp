/*
 * Checks nearestWhole against std::nearbyint over a dense grid, chosen edge values and random bit
 * patterns, all through one shared comparison.
 */
#include "rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace quorvel {
namespace {

void expectSameAsLibrary(float v) {
    // In the default rounding mode halves go to even: 1.5 and 2.5 both give 2.
    const float expected = std::nearbyint(v);
    const float got = nearestWhole(v);
    // NaN compares unequal even to itself, so ASSERT_EQ would fail on matching NaNs.
    if (std::isnan(expected)) {
        ASSERT_TRUE(std::isnan(got)) << v;
    } else {
        ASSERT_EQ(got, expected) << std::hexfloat << v;
    }
}

TEST(NearestWhole, AgreesWithTheLibraryEverywhere) {
    // Every sixty-fourth across the range positions take, halves included.
    for (int i = -70000 * 64; i <= 70000 * 64; ++i) expectSameAsLibrary(static_cast<float>(i) / 64.0f);
    constexpr float Inf = std::numeric_limits<float>::infinity();
    // 8388607.5 is the largest float with a fraction; from 8388608 (2^23) up all are whole.
    for (float v : {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, 2.5f, -2.5f, 4194304.5f, 4194303.5f, 8388607.5f,
                    -8388607.5f, 8388608.0f, 8388609.0f, 16777216.0f, 3e38f, -3e38f, Inf, -Inf,
                    std::numeric_limits<float>::denorm_min(), std::nanf("")})
        expectSameAsLibrary(v);
    // The fixed seed repeats the same values each run.
    std::mt19937 random(12345);
    for (int i = 0; i < 2'000'000; ++i) expectSameAsLibrary(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
}

}  // namespace
}  // namespace quorvel
