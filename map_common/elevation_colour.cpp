/*
 * Works out the colour of a height by the arithmetic of a numbered scheme, or fills a table with
 * such colours for all 16-bit values. penColour decides from the scheme and height alone;
 * ElevationColour copies its answer into the settings, and the scheme's table runs it once per
 * stored value. A Pen's components may lie outside 0 to 255, and are limited only when colourValue
 * packs them.
 */
#include "elevation_colour.h"

#include "colour_table_file.h"
#include "elevation_file.h"
#include "error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

constexpr int Int16Min = std::numeric_limits<std::int16_t>::min();
constexpr int Int16Max = std::numeric_limits<std::int16_t>::max();

// Terms are formed in int and tested here, so one that does not fit 16 bits is noticed instead of
// wrapping.
bool fits16(int value) { return value >= Int16Min && value <= Int16Max; }

// Nearest integer, halves to even, as the default rounding mode does. Every graded
// component of a 16-bit height fits a 16-bit integer.
std::int16_t nearest(float v) { return static_cast<std::int16_t>(std::nearbyint(v)); }

Pen pen(int r, int g, int b) {
    return {static_cast<std::int16_t>(r), static_cast<std::int16_t>(g),
            static_cast<std::int16_t>(b)};
}

struct Band {
    int upper;
    std::uint8_t red, green, blue;
};

constexpr std::array<Band, 12> ReliefBands{{
    {100, 0, 176, 0},    {250, 16, 160, 0},   {500, 32, 144, 0},   {1000, 48, 128, 0},
    {1500, 64, 112, 0},  {2000, 64, 96, 0},   {2500, 80, 88, 16},  {3000, 96, 96, 32},
    {4000, 96, 96, 64},  {5000, 112, 112, 80}, {5300, 120, 96, 80}, {Int16Max, 224, 224, 255},
}};

// The first band whose upper bound reaches h wins, so the bounds are inclusive and must stay
// ascending: 100 gives green 176, 101 gives 160. Callers pass heights from 0 up; a negative one
// would match the first band.
Pen reliefBand(std::int16_t h) {
    for (const Band& band : ReliefBands)
        if (band.upper >= h) return pen(band.red, band.green, band.blue);
    return pen(224, 224, 255);  // not reached: the last band ends at the 16-bit maximum
}

float fractionX(std::int16_t h) { return static_cast<float>(h) / 8000.0f; }

// y is 1 at height 0 and 0 at 7000, so green falls from 180 to 60; above 10500 it is negative.
Pen greenRelief(float y) { return pen(40, nearest(60.0f + 120.0f * y), 0); }

// x is negative at sea: -8000 gives x = -1 and blue 255 - 192 = 63.
Pen bathymetry(float x) { return pen(0, 0, nearest(255.0f - (2.0f - x) * 64.0f)); }

Pen oliveRelief(std::int16_t h, float x) {
    // Red jumps by 16 just past 500: height 500 gives 60, 501 gives 76.
    float redBase = h <= 500 ? 48.0f : 64.0f;
    return pen(nearest(redBase + 192.0f * x), nearest(64.0f + 192.0f * x), nearest(223.0f * x));
}

const Pen SolidSea = pen(0, 0, 127);

}  // namespace

PenResult penColour(std::int16_t scheme, std::int16_t h, Pen& out) {
    const bool sea = h < 0;
    // The fractions are formed before the height is looked at, in this order per
    // scheme, so the 16-bit overflow of their terms is raised for sea and land alike.
    switch (scheme) {
    case 0:
        out = sea ? SolidSea : pen(0, 160, 0);
        return PenResult::Written;
    case 1:
    case 2: {
        int term = 7000 - h;
        // Fails from -25768 down, where the term reaches 32768, even under scheme 1, whose sea
        // colour does not use y.
        if (!fits16(term)) return PenResult::Overflow;
        float y = static_cast<float>(term) / 7000.0f;
        if (sea)
            out = scheme == 1 ? SolidSea : bathymetry(fractionX(h));
        else
            out = greenRelief(y);
        return PenResult::Written;
    }
    case 4:
    case 5: {
        float x = fractionX(h);
        if (sea)
            out = scheme == 4 ? SolidSea : bathymetry(x);
        else
            out = oliveRelief(h, x);
        return PenResult::Written;
    }
    case 7:
        out = sea ? SolidSea : reliefBand(h);
        return PenResult::Written;
    case 8: {
        int term = h + 10500;
        // The first height to fail is 22268, as 22268 + 10500 = 32768.
        if (!fits16(term)) return PenResult::Overflow;
        float z = static_cast<float>(term) / 10000.0f;
        // Blue varies only below -200: -201 gives 224 * 1.0299, rounded to 231, and -10500 gives
        // 0. From -200 to -1 it stays at 224.
        if (h < -200)
            out = pen(0, 0, nearest(224.0f * z));
        else
            out = sea ? pen(0, 0, 224) : reliefBand(h);
        return PenResult::Written;
    }
    default:
        return PenResult::LeftAlone;  // separators and indices outside the menu
    }
}

bool isColourScheme(std::int16_t scheme) noexcept { return schemeChoice(scheme) != nullptr; }

void ElevationColour(MapSettings& s, std::int16_t scheme, std::int16_t height) {
    Pen out{};
    switch (penColour(scheme, height, out)) {
    case PenResult::Overflow:
        throw overflowError();
    case PenResult::Written:
        s.PenRed = out.red;
        s.PenGreen = out.green;
        s.PenBlue = out.blue;
        break;
    case PenResult::LeftAlone:
        break;
    }
}

std::uint32_t colourValue(Pen pen) noexcept {
    // The schemes can give components such as 256 (olive green at height 8000) or negative ones;
    // narrowed to 8 bits without the limit, 256 would become 0.
    auto limit = [](std::int16_t c) {
        return static_cast<std::uint8_t>(std::clamp<int>(c, 0, 255));
    };
    return colourValue(limit(pen.red), limit(pen.green), limit(pen.blue));
}

ColourTable::ColourTable(std::int16_t scheme, std::int16_t layout)
    : entries_(new std::uint32_t[65536]) {
    // The counter is an int because a 16-bit one could not pass 32767 to end the loop.
    for (int raw = Int16Min; raw <= Int16Max; ++raw) {
        auto stored = static_cast<std::int16_t>(raw);
        std::int16_t h = layout == DatRowLayout ? SwapBytes16(stored) : stored;
        Pen out{};
        // Colour values use only 24 bits, so this marker cannot equal one. It also stays in place
        // for an index that leaves the pen alone.
        std::uint32_t value = OverflowEntry;
        if (penColour(scheme, h, out) == PenResult::Written) value = colourValue(out);
        // The unsigned cast puts -1 in slot 65535, as operator[] expects. In the dat layout a
        // stored 256 is height 1, so slot 256 holds the colour of height 1.
        entries_[static_cast<std::uint16_t>(stored)] = value;
    }
}

ColourTable::ColourTable(std::uint32_t everyValue) : entries_(new std::uint32_t[65536]) {
    std::fill_n(entries_.get(), 65536, everyValue);
}

ColourTable::ColourTable(const HeightColours& colours, std::int16_t layout) : entries_(new std::uint32_t[65536]) {
    for (int raw = Int16Min; raw <= Int16Max; ++raw) {
        auto stored = static_cast<std::int16_t>(raw);
        entries_[static_cast<std::uint16_t>(stored)] = colours[layout == DatRowLayout ? SwapBytes16(stored) : stored];
    }
}

}  // namespace quorvel
