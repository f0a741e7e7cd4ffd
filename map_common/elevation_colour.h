#pragma once

#include "map_choices.h"
#include "map_settings.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quorvel {

class HeightColours;

bool isColourScheme(std::int16_t scheme) noexcept;

// Leaves the pen colour of height under scheme in PenRed, PenGreen and PenBlue, or
// leaves the pen alone for a separator or out-of-range index. A height whose 16-bit
// intermediate overflows raises "Overflow" before the pen is touched.
void ElevationColour(MapSettings& settings, std::int16_t scheme, std::int16_t height);

struct Pen {
    std::int16_t red, green, blue;
};

enum class PenResult { Written, LeftAlone, Overflow };

// The rule itself, without the settings: what ElevationColour would leave in the pen.
PenResult penColour(std::int16_t scheme, std::int16_t height, Pen& out);

// The colour value of a pen: red + 256 green + 65536 blue, each component limited to
// 0..255.
std::uint32_t colourValue(Pen pen) noexcept;
inline std::uint32_t colourValue(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept {
    return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16);
}

// The colour values of one scheme for all 65,536 heights, so the drawing pass does a
// look-up per sample instead of the arithmetic. Indexed by the 16-bit value exactly as
// the row buffer holds it: for the dat layout the byte swap is folded into the table.
class ColourTable {
public:
    static constexpr std::uint32_t OverflowEntry = 0xFFFFFFFFu;

    // For the seven schemes. A separator index leaves the pen alone, which this table
    // cannot say: a table of the pen's one colour stands in for it.
    ColourTable(std::int16_t scheme, std::int16_t layout);
    // Every value the one colour: what a separator index gives, the pen left as it is.
    explicit ColourTable(std::uint32_t everyValue);
    // A colour-table file's colours, which never overflow.
    ColourTable(const HeightColours& colours, std::int16_t layout);
    std::uint32_t operator[](std::int16_t stored) const noexcept {
        return entries_[static_cast<std::uint16_t>(stored)];
    }

private:
    std::unique_ptr<std::uint32_t[]> entries_;
};

}  // namespace quorvel
