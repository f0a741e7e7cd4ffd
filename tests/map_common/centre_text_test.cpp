/*
 * Checks centreLatitudeFromText against a table of accepted and refused spellings, then for the
 * sign of zero.
 */
#include "centre_longitude_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

// The globe's centre latitude is typed as the longitude is, within the poles.
TEST(CentreLatitudeText, TakesDegreesFromPoleToPole) {
    struct Case {
        const char* text;
        std::optional<double> latitude;
    };
    // Whole optionals are compared, so a refusal must be nullopt; the fractions are exact in
    // binary and need no tolerance.
    for (const Case& c : {Case{"90", 90.0}, Case{"-90", -90.0}, Case{"45.25", 45.25}, Case{"+12", 12.0},
                          Case{".5", 0.5}, Case{"90.5", std::nullopt}, Case{"-91", std::nullopt},
                          Case{"1e1", std::nullopt}, Case{"10,5", std::nullopt}, Case{"", std::nullopt},
                          Case{"nan", std::nullopt}, Case{" 10", std::nullopt}})
        EXPECT_EQ(centreLatitudeFromText(c.text), c.latitude) << c.text;
    // -0.0 equals 0.0, so the table's comparison could not tell them apart; only the sign bit
    // does.
    const auto zero = centreLatitudeFromText("-0");
    ASSERT_TRUE(zero);
    EXPECT_FALSE(std::signbit(*zero));
}

}  // namespace
}  // namespace quorvel
