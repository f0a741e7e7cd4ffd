#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

// The colour key of the banded schemes. Its swatches are the key's own colours: for
// several rows they differ from what the schemes paint, and are kept as they are.
struct KeyRow {
    const char* caption;
    std::uint8_t red, green, blue;
};

inline constexpr int KeyRowCount = 13;

inline constexpr std::array<KeyRow, KeyRowCount> ColourKeyRows{{
    {"0 to -500 m", 0, 0, 224},
    {"0 to  100 m", 0, 176, 0},
    {"101 to  250 m", 16, 160, 0},
    {"251 to  500 m", 32, 144, 0},
    {"501 to 1000 m", 48, 144, 0},
    {"1001 to 1500 m", 64, 144, 0},
    {"1501 to 2000 m", 64, 128, 0},
    {"2001 to 2500 m", 80, 128, 0},
    {"2501 to 3000 m", 96, 128, 32},
    {"3001 to 4000 m", 96, 128, 64},
    {"4001 to 5000 m", 112, 112, 80},
    {"5001 to 5300 m", 112, 96, 80},
    {"     over 5300 m", 208, 208, 240},
}};

inline constexpr const char* KeyCaption = "KEY";
inline constexpr const char* KeyHideCaption = "&Hide";

}  // namespace quorvel
