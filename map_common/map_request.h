#pragma once

#include "map_choices.h"
#include "map_settings.h"

#include <cstdint>
#include <filesystem>

namespace quorvel {

// One map as the window's commands choose it: the elevation file (its name decides the
// layout, as at start-up), the entries of Map Size (an index into MapSizes), World Map
// Type (MeridianMode) and Colour Scheme (ColourScheme), or the colour-table file chosen
// in the scheme's place (which settingsFor leaves to be read and coloured for the
// elevation file: MapSettings::TableColours), and whether Shaded Relief is on.
struct MapRequest {
    std::filesystem::path elevationFile;
    std::int16_t sizeEntry = StartMapSize;
    std::int16_t meridianMode = StartMeridianMode;
    std::int16_t colourScheme = StartColourScheme;
    bool shadedRelief = false;
    std::filesystem::path colourTable{};  // empty: colourScheme colours the map
};

// The Map Size command's two settings, as separate steps so that the window can lay
// out its picture between them.
void chooseMapWidth(MapSettings& settings, std::int16_t sizeEntry);
void chooseSampleStep(MapSettings& settings);

// The settings the window holds once it has started on the file and been given the
// request's choices: the start-up's file rule, then Map Size, World Map Type, Colour
// Scheme and Shaded Relief.
MapSettings settingsFor(const MapRequest& request);

// The index of the Map Size entry of that width, or -1.
std::int16_t sizeEntryOfWidth(std::int16_t width);

}  // namespace quorvel
