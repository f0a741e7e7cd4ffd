/*
 * Checks the height-to-colour rules in two ways: by fixed values at the edges of the height bands,
 * and by exact integer arithmetic over the 16-bit range. ElevationColour takes a scheme and a
 * height and leaves its result in the pen fields of a MapSettings, where the tests read it back.
 * Further tests cover the overflow error, the indices that draw nothing and the packing of a pen
 * into one number. The last test holds ColourTable against the routine itself, so its worth rests
 * on the checks before it.
 */
#include "elevation_colour.h"
#include "elevation_file.h"
#include "error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace quorvel {
namespace {

// The components are plain int because an expected pen may lie outside 0 to 255, such as 256 at
// 7980 m in scheme 4 or -1 at 10530 m in scheme 1.
struct ColourCase {
    std::int16_t scheme;
    std::int16_t height;
    int red, green, blue;
};

// Each call starts from fresh settings, so no pen value carries over from an earlier height. An
// Error raised by the routine passes through to the caller.
Pen penOf(std::int16_t scheme, std::int16_t height) {
    MapSettings s;
    ElevationColour(s, scheme, height);
    return {s.PenRed, s.PenGreen, s.PenBlue};
}

// The worked values and the band edges, as the pen holds them before any 255 limit.
const ColourCase WorkedValues[] = {
    {1, -10500, 0, 0, 127}, {2, -10500, 0, 0, 43}, {4, -10500, 0, 0, 127}, {5, -10500, 0, 0, 43},
    {8, -10500, 0, 0, 0},   {1, -8000, 0, 0, 127}, {2, -8000, 0, 0, 63},   {5, -8000, 0, 0, 63},
    {8, -8000, 0, 0, 56},   {2, -201, 0, 0, 125},  {8, -201, 0, 0, 231},   {2, -200, 0, 0, 125},
    {8, -200, 0, 0, 224},   {2, -1, 0, 0, 127},    {5, -1, 0, 0, 127},     {8, -1, 0, 0, 224},
    {0, -1, 0, 0, 127},     {7, -1, 0, 0, 127},    {4, -1, 0, 0, 127},     {8, -4000, 0, 0, 146},
    {0, 0, 0, 160, 0},      {1, 0, 40, 180, 0},    {2, 0, 40, 180, 0},     {4, 0, 48, 64, 0},
    {5, 0, 48, 64, 0},      {7, 0, 0, 176, 0},     {8, 0, 0, 176, 0},      {1, 500, 40, 171, 0},
    {4, 500, 60, 76, 14},   {5, 500, 60, 76, 14},  {8, 500, 32, 144, 0},   {1, 501, 40, 171, 0},
    {4, 501, 76, 76, 14},   {8, 501, 48, 128, 0},  {1, 4000, 40, 111, 0},  {4, 4000, 160, 160, 112},
    {5, 4000, 160, 160, 112}, {8, 4000, 96, 96, 64}, {1, 7000, 40, 60, 0}, {4, 7000, 232, 232, 195},
    {8, 7000, 224, 224, 255}, {1, 7980, 40, 43, 0}, {4, 7979, 255, 255, 222},
    {4, 7980, 256, 256, 222}, {5, 7980, 256, 256, 222}, {1, 9000, 40, 26, 0},
    {2, 9000, 40, 26, 0},   {4, 9000, 280, 280, 251}, {8, 9000, 224, 224, 255},
    {7, 100, 0, 176, 0},    {7, 101, 16, 160, 0},  {8, 5000, 112, 112, 80}, {7, 5001, 120, 96, 80},
    {7, 5300, 120, 96, 80}, {7, 5301, 224, 224, 255}, {7, 32767, 224, 224, 255},
    {1, -25767, 0, 0, 127}, {8, 22267, 224, 224, 255}, {0, 32767, 0, 160, 0},
    {1, 10530, 40, -1, 0},  {2, -15938, 0, 0, -1}, {8, -10523, 0, 0, -1}, {8, -10522, 0, 0, 0},
};

TEST(ElevationColour, WorkedValuesAndBandEdges) {
    for (const ColourCase& c : WorkedValues) {
        Pen p = penOf(c.scheme, c.height);
        EXPECT_EQ(p.red, c.red) << "scheme " << c.scheme << " height " << c.height;
        EXPECT_EQ(p.green, c.green) << "scheme " << c.scheme << " height " << c.height;
        EXPECT_EQ(p.blue, c.blue) << "scheme " << c.scheme << " height " << c.height;
    }
}

// Nearest integer of num / den, halves to even, in exact integer arithmetic.
long exactNearest(long num, long den) {
    // The remainder step and the comparison with twice below both need a positive denominator.
    if (den < 0) num = -num, den = -den;
    long q = num / den, r = num % den;
    // C++ division rounds toward zero, so a negative remainder is moved up: -5152 / 10000 gives q
    // 0 and r -5152, which become -1 and 4848.
    if (r < 0) --q, r += den;  // floor division
    long twice = 2 * r;
    // On an exact half only an odd q goes up: 223 * 4000 / 8000 is 111.5 and gives 112, while 223
    // * 12000 / 8000 is 334.5 and stays 334.
    if (twice > den || (twice == den && (q % 2 != 0))) ++q;
    return q;
}

// Single-precision arithmetic must give what exact arithmetic gives, for every height.
TEST(ElevationColour, GradedRulesEqualExactArithmeticForEveryHeight) {
    // The counter is an int because a 16-bit one could never pass 32767, and the loop would not
    // end.
    for (int h = std::numeric_limits<std::int16_t>::min(); h <= std::numeric_limits<std::int16_t>::max(); ++h) {
        const auto height = static_cast<std::int16_t>(h);
        // Lower heights overflow in scheme 2, and the error would end the test.
        if (h >= -25767) {
            Pen p = penOf(2, height);
            if (h >= 0)
                ASSERT_EQ(p.green, exactNearest(60 * 7000 + 120 * (7000 - h), 7000)) << h;
            else
                ASSERT_EQ(p.blue, exactNearest(127 * 125 + h, 125)) << h;
        }
        // Scheme 5 accepts every height, so it runs outside the guard; below zero the call shows
        // only that nothing is thrown.
        Pen olive = penOf(5, height);
        if (h >= 0) {
            // Red starts from 48 up to 500 m and from 64 above, so it jumps from 60 at 500 to 76
            // at 501, while green has no such step.
            ASSERT_EQ(olive.red, exactNearest((h <= 500 ? 48 : 64) * 8000 + 192 * h, 8000)) << h;
            ASSERT_EQ(olive.green, exactNearest(64 * 8000 + 192 * h, 8000)) << h;
            ASSERT_EQ(olive.blue, exactNearest(223 * h, 8000)) << h;
        }
        // At -4000 the rule gives 224 * 6500 / 10000 = 145.6, so blue is 146.
        if (h < -200 && h <= 22267) {
            ASSERT_EQ(penOf(8, height).blue, exactNearest(224 * (h + 10500), 10000)) << h;
        }
    }
}

TEST(ElevationColour, OverflowIsRaisedBeforeThePenIsWritten) {
    struct Bound {
        std::int16_t scheme, lastGood, firstBad;
    };
    // The bounds sit where 16 bits run out: 7000 + 25767 and 22267 + 10500 are both 32767, and one
    // metre further makes 32768.
    for (Bound b : {Bound{1, -25767, -25768}, Bound{2, -25767, -25768}, Bound{8, 22267, 22268}}) {
        MapSettings s;
        EXPECT_NO_THROW(ElevationColour(s, b.scheme, b.lastGood)) << b.scheme;
        // The good call has just written the pen, so known marks are set after it; finding them
        // unchanged later shows that the error came before any write.
        s.PenRed = 1, s.PenGreen = 2, s.PenBlue = 3;
        try {
            ElevationColour(s, b.scheme, b.firstBad);
            ADD_FAILURE() << "no overflow for scheme " << b.scheme;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_STREQ(e.what(), "Overflow");
        }
        EXPECT_EQ(s.PenRed, 1);
        EXPECT_EQ(s.PenGreen, 2);
        EXPECT_EQ(s.PenBlue, 3);
        // Far past the bound too, for sea and land alike.
        EXPECT_THROW(ElevationColour(s, b.scheme, b.scheme == 8 ? 32767 : -32768), Error);
    }
    MapSettings s;
    for (int scheme : {0, 4, 5, 7})
        for (int h : {-32768, 32767})
            EXPECT_NO_THROW(ElevationColour(s, static_cast<std::int16_t>(scheme),
                                            static_cast<std::int16_t>(h)));
}

TEST(ElevationColour, SeparatorAndOutOfRangeIndicesLeaveThePenAlone) {
    // 3 and 6 lie between indices that do draw, and the others fall outside 0 to 8.
    for (int scheme : {3, 6, 9, -1, -32768, 32767}) {
        MapSettings s;
        s.PenRed = 1, s.PenGreen = 2, s.PenBlue = 3;
        ElevationColour(s, static_cast<std::int16_t>(scheme), 1000);
        EXPECT_EQ(colourValue({s.PenRed, s.PenGreen, s.PenBlue}), colourValue(1, 2, 3)) << scheme;
    }
}

// Red fills the lowest byte, green the next and blue the third, so an unlimited green of 256 would
// carry into blue as 65536. Each component is therefore held to 0 to 255 first, which turns the -1
// into 0.
TEST(ElevationColour, ColourValueLimitsEachComponent) {
    EXPECT_EQ(colourValue({256, 256, 222}), 255u + 256u * 255u + 65536u * 222u);
    EXPECT_EQ(colourValue({40, -1, 0}), 40u);
    EXPECT_EQ(colourValue({0, 0, 127}), 127u * 65536u);
}

// The table stands in for the routine in the drawing pass: it must say exactly what the
// routine says, overflow included, for every value as either layout stores it.
TEST(ColourTable, AgreesWithTheRoutineForEveryStoredValue) {
    for (const SchemeChoice& choice : ColourSchemes) {
        const std::int16_t scheme = choice.scheme;
        for (std::int16_t layout : {WideRowLayout, DatRowLayout}) {
            ColourTable table(scheme, layout);
            for (int raw = -32768; raw <= 32767; ++raw) {
                auto stored = static_cast<std::int16_t>(raw);
                // The table is indexed by the value as stored but the routine takes a height, so a
                // dat value is swapped first: stored 24816 is height -4000.
                std::int16_t h = layout == DatRowLayout ? SwapBytes16(stored) : stored;
                MapSettings s;
                // This stays in place when the routine throws, so the table must hold the overflow
                // entry at exactly those values.
                std::uint32_t expected = ColourTable::OverflowEntry;
                try {
                    ElevationColour(s, scheme, h);
                    expected = colourValue({s.PenRed, s.PenGreen, s.PenBlue});
                } catch (const Error&) {
                }
                ASSERT_EQ(table[stored], expected) << "scheme " << scheme << " layout " << layout
                                                   << " value " << raw;
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
