#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel {

// The menus that choose a setting, one table each, a row an entry in the menu's order:
// the caption the menu shows, exactly; the word the command line takes for it; and
// what it sets. The window builds its menus from these, the command line its options,
// help and errors, and the drawing and the grid take their values from them. An entry
// is chosen by its index, as the window's handlers receive it.

// Map Size: the map's width in pixels, its height half of that.
struct MapSizeChoice {
    const char* caption;
    const char* name;
    std::int16_t width;
};
inline constexpr std::array<MapSizeChoice, 6> MapSizes{{{"640 x 320", "640x320", 640},
                                                        {"800 x 400", "800x400", 800},
                                                        {"1024x512", "1024x512", 1024},
                                                        {"1200x600", "1200x600", 1200},
                                                        {"1600x800", "1600x800", 1600},
                                                        {"4320x2160", "4320x2160", 4320}}};

// World Map Type: the meridian at the centre of the map. The entry's index is
// MeridianMode; how a row's cells are mapped onto the picture's columns for it depends
// on where the file's rows start (map_sampling.h).
struct MeridianChoice {
    const char* caption;
    const char* name;
    double centre;  // the longitude at the map's centre, in degrees
};
inline constexpr std::array<MeridianChoice, 2> CentreMeridians{
    {{"Centre meridian 180\u00B0", "180", 180.0}, {"Centre meridian 000\u00B0", "0", 0.0}}};
// After the centre meridians and a line, the menu has an entry for each projection of
// WorldProjections (map_projection.h), and last this one: the centre at any longitude.
inline constexpr const char* CentreLongitudeCaption = "Centre &Longitude...";
// After it, the latitude at the centre, which the globe turns towards.
inline constexpr const char* CentreLatitudeCaption = "Centre L&atitude...";

// Add Grid: the grid's cells across the map's width (GridDivisions).
struct GridChoice {
    const char* caption;
    const char* name;
    std::int16_t divisions;
};
inline constexpr std::array<GridChoice, 2> GridSpacings{{{"10 degree", "10", 36}, {"30 degree", "30", 12}}};

// Colour Scheme: each scheme by its index (ColourScheme), which is also its place in
// the menu: the places no scheme takes, 3 and 6, are separator lines. The banded
// schemes show the colour key.
struct SchemeChoice {
    const char* caption;
    const char* name;
    std::int16_t scheme;
    bool showsKey;
};
inline constexpr std::array<SchemeChoice, 7> ColourSchemes{{{"&Green/blue (solid)", "0", 0, false},
                                                            {"Green/blue (land relief)", "1", 1, false},
                                                            {"Green/blue (land relief/bathymetry)", "2", 2, false},
                                                            {"Olive relief", "4", 4, false},
                                                            {"&Olive relief + bathymetry", "5", 5, false},
                                                            {"&Coloured Relief (with key)", "7", 7, true},
                                                            {"&Graduated Relief + bathymetry", "8", 8, true}}};

// A menu entry that is no row of a table: its caption, and the name of the command
// line's option that does the same.
struct EntryChoice {
    const char* caption;
    const char* name;
};

// Colour Scheme's entry below the schemes, after a separator line: not a scheme but a
// switch that shades the relief of whichever scheme is chosen, on or off (off at every
// start).
inline constexpr EntryChoice ShadedReliefSwitch{"Shaded &Relief", "shade"};

// Colour Scheme's entry after the schemes, below a separator line: not a scheme but a
// command that asks for a colour-table file (a GMT CPT or gdaldem colour text) and
// colours the map with it in place of a scheme.
inline constexpr EntryChoice ColourTableCommand{"Colour &Table from File...", "colours"};

// What every run starts with: 1024 x 512, centre meridian 180, the first scheme, no grid.
inline constexpr std::int16_t StartMapSize = 2;
inline constexpr std::int16_t StartMeridianMode = 0;
inline constexpr std::int16_t StartColourScheme = 0;

// The row of a scheme index, or null for an index no scheme has.
constexpr const SchemeChoice* schemeChoice(std::int16_t scheme) {
    for (const SchemeChoice& choice : ColourSchemes)
        if (choice.scheme == scheme) return &choice;
    return nullptr;
}

}  // namespace quorvel
