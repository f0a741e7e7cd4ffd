#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

// The Map Size menu's entries, in its order: the caption, the name the command line
// takes, the width in pixels and the picture's width in twips.
struct MapSizeChoice {
    const char* caption;
    const char* name;
    std::int16_t width;
    std::int32_t twips;
};
inline constexpr std::array<MapSizeChoice, 6> MapSizes{{{"640 x 320", "640x320", 640, 9600},
                                                        {"800 x 400", "800x400", 800, 12000},
                                                        {"1024x512", "1024x512", 1024, 15360},
                                                        {"1200x600", "1200x600", 1200, 18000},
                                                        {"1600x800", "1600x800", 1600, 24000},
                                                        {"4320x2160", "4320x2160", 4320, 64800}}};
// The entry every run starts with.
inline constexpr std::int16_t StartMapSize = 2;

// The Colour Scheme menu's entries by index; an empty caption is a separator. The
// selectable schemes are the entries with a caption.
inline constexpr std::array<const char*, 9> SchemeCaptions{
    "&Green/blue (solid)", "Green/blue (land relief)", "Green/blue (land relief/bathymetry)", "",
    "Olive relief",        "&Olive relief + bathymetry", "", "&Coloured Relief (with key)",
    "&Graduated Relief + bathymetry"};
inline constexpr std::array<std::int16_t, 7> ColourSchemes{0, 1, 2, 4, 5, 7, 8};
// Schemes above this one show the key.
inline constexpr std::int16_t LastSchemeWithoutKey = 6;

}  // namespace quorvel
