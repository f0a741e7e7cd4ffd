#pragma once

#include "map_projection.h"

#include <cmath>
#include <optional>

namespace quorvel {

// A place on the globe, in degrees east and north.
struct GeoPoint {
    double longitude = 0.0, latitude = 0.0;
};

// A part of the globe in degrees, as GMT's -R gives it: west to east, south to north.
// West may exceed east on a grid that wraps: the region then runs east across the
// antimeridian.
struct GeoRegion {
    double west = -180.0, east = 180.0, south = -90.0, north = 90.0;

    // Degrees from west to east, across the antimeridian where east is not beyond west.
    double longitudeSpan() const { return east > west ? east - west : east - west + 360.0; }
    double latitudeSpan() const { return north - south; }
    double middleLatitude() const { return (north + south) / 2.0; }
    bool operator==(const GeoRegion&) const = default;
};

// What a map shows, whichever front end draws it: the projection and the longitude at
// the centre, the region (none: the whole world, as the projection lays it out) and the
// picture's size in pixels.
struct MapView {
    MapProjection map;
    std::optional<GeoRegion> region;
    int width = 0;
    int height = 0;
};

// A region drawn in the equidistant cylindrical projection with true scale at its middle
// latitude: the height in pixels for a width, at least one.
inline int regionHeightFor(const GeoRegion& region, int width) {
    const double pi = 3.14159265358979323846;
    const double across = region.longitudeSpan() * std::cos(region.middleLatitude() * pi / 180.0);
    const long height = std::lround(width * region.latitudeSpan() / across);
    return height < 1 ? 1 : static_cast<int>(height);
}

}  // namespace quorvel
