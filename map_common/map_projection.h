#pragma once

#include "decimal_text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The world maps the program draws besides the plate carree of its two classic centres.
enum class WorldProjection : std::int16_t { PlateCarree, Robinson, Mollweide, EqualEarth, Orthographic, WinkelTripel, Hammer };

// The World Map Type menu's projection entries, one a row in the menu's order, after its
// two centre meridians and a line.
struct WorldProjectionInfo {
    WorldProjection projection;
    const char* caption;  // the menu entry's, exactly
    const char* name;     // as the command line takes it
    const char* projName; // PROJ's +proj= value
    const char* method;   // the method's name as GDAL and other GIS tools read it back
    // Whether every parallel is a straight picture row with its longitudes spread evenly
    // along it: such a map is sampled a row at a time, any other pixel by pixel.
    bool straightParallels = true;
    // Whether the map is a globe seen from afar: the hemisphere about its centre, which
    // may lie at any latitude, drawn as a disc of the sphere's radius.
    bool globe = false;
};
inline constexpr std::array<WorldProjectionInfo, 7> WorldProjections{{
    {WorldProjection::PlateCarree, "&Plate Carree", "plate-carree", "eqc", "Equidistant Cylindrical"},
    {WorldProjection::Robinson, "&Robinson", "robinson", "robin", "Robinson"},
    {WorldProjection::Mollweide, "&Mollweide", "mollweide", "moll", "Mollweide"},
    {WorldProjection::EqualEarth, "&Equal Earth", "equal-earth", "eqearth", "Equal Earth"},
    {WorldProjection::Orthographic, "&Orthographic (Globe)", "orthographic", "ortho", "Orthographic", false, true},
    {WorldProjection::WinkelTripel, "Win&kel Tripel", "winkel-tripel", "wintri", "Winkel Tripel", false},
    {WorldProjection::Hammer, "&Hammer", "hammer", "hammer", "Hammer", false},
}};

// The sphere the globe is drawn on: the authalic radius of WGS 84, the Earth's surface
// area on a sphere.
inline constexpr double GlobeRadius = 6371007.181;
inline constexpr const char* GlobeRadiusText = "6371007.181";  // as PROJ reads the radius back

inline const WorldProjectionInfo& infoOf(WorldProjection projection) {
    return WorldProjections[static_cast<std::size_t>(projection)];
}

inline std::optional<WorldProjection> projectionNamed(std::string_view name) {
    for (const auto& info : WorldProjections)
        if (name == info.name) return info.projection;
    return std::nullopt;
}

// A world map's projection and the longitude at its centre, in degrees; and the latitude
// at its centre, which only a projection that can turn the globe towards a pole takes.
struct MapProjection {
    WorldProjection projection = WorldProjection::PlateCarree;
    double centre = 180.0;
    double latitude = 0.0;
};

// A centre longitude the maps take: a number from -180 to 180, both included.
inline bool isCentreLongitude(double centre) { return std::isfinite(centre) && centre >= -180.0 && centre <= 180.0; }
// A centre latitude the globe takes: a number from -90 to 90, both included.
inline bool isCentreLatitude(double latitude) { return std::isfinite(latitude) && latitude >= -90.0 && latitude <= 90.0; }

// The plate carree maps that the file-order drawing makes, sample for sample as ever:
// centre 180 is meridian mode 0, centre 0 is mode 1. Every other map goes through PROJ.
inline std::optional<std::int16_t> classicMeridianMode(const MapProjection& map) {
    if (map.projection != WorldProjection::PlateCarree) return std::nullopt;
    if (map.centre == 180.0) return std::int16_t{0};
    if (map.centre == 0.0) return std::int16_t{1};
    return std::nullopt;
}

// The map's projection for PROJ: "+proj=robin +lon_0=10.5 +datum=WGS84", or for the
// globe "+proj=ortho +lat_0=45 +lon_0=10.5 +R=6371007.181". The centre is written with
// every digit it has, so that PROJ works with the very number given.
inline std::string projDefinition(const MapProjection& map) {
    const auto digits = [](double degrees) { return exactDecimal(degrees == 0.0 ? 0.0 : degrees); };
    const WorldProjectionInfo& info = infoOf(map.projection);
    if (info.globe)
        return std::string("+proj=") + info.projName + " +lat_0=" + digits(map.latitude) + " +lon_0=" +
               digits(map.centre) + " +R=" + GlobeRadiusText;
    return std::string("+proj=") + info.projName + " +lon_0=" + digits(map.centre) + " +datum=WGS84";
}

}  // namespace quorvel
