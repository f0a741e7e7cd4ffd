#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel {

struct NamedColour {
    const char* name;  // lower case
    std::uint8_t red, green, blue;
};

inline constexpr std::size_t GmtColourNameCount = 663;
extern const std::array<NamedColour, GmtColourNameCount> GmtColourNames;

// The colour GMT gives a name, in any case ("Gray80", "navyblue").
std::optional<NamedColour> gmtColourNamed(std::string_view name);

// The colour `gdaldem color-relief` gives a name, in any case: its own sixteen, with its
// values (it truncates 255 x 0.75 to 191, so "gray" is 191, 191, 191).
std::optional<NamedColour> gdaldemColourNamed(std::string_view name);

}  // namespace quorvel
