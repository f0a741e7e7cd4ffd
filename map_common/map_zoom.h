#pragma once

#include "grid_shape.h"
#include "map_view.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The region arithmetic of zooming and panning a map, the same for the window and any
// other front end: pure functions of the region, the grid's shape and the map's centre.
// The whole grid is gridRegionOf's (region_sampling.h).
// On a grid that wraps, a region is kept with its longitudes in -180 .. 180 (west above
// east where it crosses the antimeridian), except a region once round the globe, which
// runs from the centre's opposite meridian to the same meridian a turn on.

// The place at the pixel position (x, y) of a map of the region that is width x height
// pixels, pixel centres lying at whole numbers plus a half.
GeoPoint regionPointAt(const GeoRegion& region, int width, int height, double x, double y);

// Half the width and the height, centred on the point.
GeoRegion zoomedIn(const GeoRegion& region, GeoPoint centre, const GridShape& grid);
// Twice the width and the height about the region's centre, at most the whole grid;
// none once it is the whole grid.
std::optional<GeoRegion> zoomedOut(const GeoRegion& region, const GridShape& grid, double centreLongitude);
// Moved by so many degrees east and north: longitude goes round a grid that wraps,
// latitude stops at the poles, and a grid that does not wrap keeps the region's centre
// over the grid, so that something of it stays in sight.
GeoRegion panned(const GeoRegion& region, double east, double north, const GridShape& grid);

// "5.000°E - 15.000°E, 40.000°N - 50.000°N": three decimals, rounded half to even.
std::string regionText(const GeoRegion& region);
// A place the same way: "20.000°E, 30.000°N".
std::string placeText(GeoPoint place);

// A region read from text, or what is wrong with it, in words that follow "the region".
struct RegionReading {
    std::optional<GeoRegion> region;
    std::string problem;
};

// One edge as people type it: a decimal number with a point ("-12.5"), or its size with
// the hemisphere's letter ("12.5W", "40N"). The letters allowed are those of the edge:
// east and west for a longitude, north and south for a latitude.
std::optional<double> degreesFromText(std::string_view text, bool latitude);
// The four edges typed one by one, checked against the grid as regionFault checks them.
RegionReading regionFromTexts(std::string_view west, std::string_view east, std::string_view south,
                              std::string_view north, const GridShape& grid);
// "W/E/S/N", as GMT's -R takes it, checked against the grid.
RegionReading regionFromText(std::string_view text, const GridShape& grid);
}  // namespace quorvel
