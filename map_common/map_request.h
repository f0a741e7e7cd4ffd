#pragma once

#include "map_choices.h"
#include "map_settings.h"
#include "region_sampling.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorvel {

// One map as the window's commands choose it: the elevation file (its name decides the
// layout, as at start-up), the entries of Map Size (an index into MapSizes), World Map
// Type (MeridianMode, the projection, and a centre at another longitude) and Colour
// Scheme (ColourScheme), or the colour-table file chosen in the scheme's place (which
// settingsFor leaves to be read and coloured for the elevation file:
// MapSettings::TableColours), and whether Shaded Relief is on.
struct MapRequest {
    std::filesystem::path elevationFile;
    std::int16_t sizeEntry = StartMapSize;
    std::int16_t meridianMode = StartMeridianMode;
    std::int16_t colourScheme = StartColourScheme;
    bool shadedRelief = false;
    WorldProjection projection = WorldProjection::PlateCarree;
    // The centre longitude given as a number, in place of the meridian entry's.
    std::optional<double> centreLongitude = std::nullopt;
    // The globe's centre latitude, from -90 to 90; the equator when none is given.
    std::optional<double> centreLatitude = std::nullopt;
    std::filesystem::path colourTable{};  // empty: colourScheme colours the map
    // A part of the globe in place of the whole world, and a width (and height) in
    // pixels in place of the size entry's.
    std::optional<GeoRegion> region = std::nullopt;
    std::optional<int> width = std::nullopt;
    std::optional<int> height = std::nullopt;
    // The grid, when elevationFile is read through a raster library (opened by the
    // caller, who has the library); null for the ETOPO5 file.
    std::shared_ptr<const GridSource> source = nullptr;
};

// The Map Size command's two settings, as separate steps so that the window can lay
// out its picture between them.
void chooseMapWidth(MapSettings& settings, std::int16_t sizeEntry);
void chooseSampleStep(MapSettings& settings);

// World Map Type's centre meridian entry: MeridianMode and the centre that goes with it.
void chooseCentreMeridian(MapSettings& settings, std::int16_t entry);
// Centre Longitude: a longitude from -180 to 180 (isCentreLongitude). 180 and 0 are
// the centre meridian entries' maps, and set MeridianMode as they do; -180 is 180.
void chooseCentreLongitude(MapSettings& settings, double centre);

// The map the settings draw, and whether it goes through a projection: every map but
// the plate carree at the two centre meridians.
inline MapProjection projectionOf(const MapSettings& settings) {
    return {settings.Projection, settings.CentreLongitude, settings.CentreLatitude};
}
// A region's map (region_sampling.h) is none.
inline bool isProjectedMap(const MapSettings& settings) {
    return !mapRegionOf(settings) && !classicMeridianMode(projectionOf(settings));
}

// The settings the window holds once it has started on the file and been given the
// request's choices: the start-up's file rule, then Map Size, World Map Type, Colour
// Scheme and Shaded Relief.
MapSettings settingsFor(const MapRequest& request);

// Makes the settings draw a grid read through a raster library: its full resolution's
// shape, its file's name and path; the heights it gives are held as the machine holds them.
void applyGridSource(MapSettings& settings, std::shared_ptr<const GridSource> source);

// The sizes a map may be given in pixels, either way.
inline constexpr int SmallestMapSide = 16;
inline constexpr int LargestMapSide = 16384;

// The index of the Map Size entry of that width, or -1.
std::int16_t sizeEntryOfWidth(std::int16_t width);

}  // namespace quorvel
