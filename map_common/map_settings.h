#pragma once

#include "grid_geometry.h"
#include "grid_source.h"
#include "map_projection.h"
#include "map_view.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class HeightColours;

// The one record of shared state of a run. Handlers read and write its fields directly;
// the field names are the program's own vocabulary, hence their capitalisation.
struct MapSettings {
    std::string ElevationFile;      // file name without folder, lower-cased
    std::int16_t MeridianMode = 0;  // the centre meridian's entry: 0 for 180, 1 for 0
    std::int16_t ColourScheme = 0;  // menu entry index: 0, 1, 2, 4, 5, 7 or 8
    bool ShadedRelief = false;      // the map drawn with its relief shaded, whatever the scheme
    float SampleStep = 0.0f;        // data cells per map pixel, for rows and columns
    std::int16_t GridDivisions = 0; // 36 for the 10 degree grid, 12 for 30 degree
    std::int16_t MapWidth = 0;      // map width in pixels
    std::string MapsFolder;         // where maps are saved
    std::int16_t FileLayout = 0;    // 0: wide row layout, 1: dat row layout
    std::int16_t PenRed = 0;
    std::int16_t PenGreen = 0;
    std::int16_t PenBlue = 0;
    std::string SaveName;
    std::int16_t ColumnLimit = 0;   // 4320 (wide) or 4319 (dat)
    std::int32_t HelpOwner = 0;

    // The world map's projection and the longitude at its centre. The plate carree at
    // centre 180 or 0 is the map of MeridianMode 0 or 1, which its entries set together
    // with the centre; any other map is projected.
    WorldProjection Projection = WorldProjection::PlateCarree;
    double CentreLongitude = 180.0;
    double CentreLatitude = 0.0;  // the globe's centre; the other projections keep the equator

    // The shape of the elevation file's grid, as its reader gives it for FileLayout;
    // set with FileLayout and ColumnLimit when a file is chosen.
    GridShape Grid = etopo5Shape(WideRowLayout);

    // Where the drawing pass opens the file. The layout is decided on the lower-cased
    // name, but on a case-sensitive file system only the name as listed opens it.
    std::filesystem::path ElevationPath;

    // The colour of every height from a colour-table file, when one colours the map in
    // place of ColourScheme; null otherwise.
    std::shared_ptr<const HeightColours> TableColours;

    // The grid when it is read through a raster library rather than as the ETOPO5 file;
    // null for the ETOPO5 file. Grid then holds its full resolution's shape.
    std::shared_ptr<const GridSource> Source;

    // The part of the globe the map shows, drawn in the equidistant cylindrical
    // projection; none for the whole world in Projection.
    std::optional<GeoRegion> Region;
    // The map's height when it was given with the width; none: it follows the width.
    std::optional<int> MapHeight;
};

// The map's height in pixels at its width: as many rows to the columns as the grid has,
// so half the width for a world grid of twice as many columns as rows.
// A region's height (mapRegionOf) follows its own aspect instead; a height given with
// the width stands.
int mapHeightFor(const MapSettings& settings);

// What the settings' map shows and at what size: its projection and centre, its region
// (mapRegionOf: the settings' own, or the whole of a grid read through a library) and
// its width and height. Every front end's drawing takes its map from here.
MapView mapViewOf(const MapSettings& settings);

// The map-size command's step: the quotient rounded to single precision.
inline float sampleStepFor(std::int16_t columnLimit, std::int16_t mapWidth) {
    return static_cast<float>(columnLimit) / static_cast<float>(mapWidth);
}

}  // namespace quorvel
