#pragma once

#include "map_projection.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// The GDAL side of a map's place on the Earth. Failures throw std::runtime_error with
// GDAL's own message.

// Where a picture lies and in which coordinate system, in the form any GeoTIFF
// encoder takes: the geotransform, in the system's units, and the system as
// well-known text (WKT2).
struct GeoReference {
    std::array<double, 6> geoTransform;
    std::string wkt;
};

// The plate carree maps' system, WGS 84's latitude and longitude (EPSG:4326), longitude
// first as a geotransform's x is.
GeoReference geographicReference(const std::array<double, 6>& geoTransform);
// A map's projected system ("WGS 84 / Robinson" and so on), in metres.
GeoReference projectedReference(const MapProjection& map, const std::array<double, 6>& geoTransform);

// The system as ESRI well-known text, the form .prj files beside world files hold.
std::string esriWkt(const GeoReference& reference);

// The picture as an RGB GeoTIFF (8 bits a channel, deflate), its rows of 0xFFRRGGBB
// pixels, placed by the reference in the file's own GeoTIFF keys, so that the file
// alone places the map: a sidecar .aux.xml would be lost, or left stale, when the file
// is replaced. Where GDAL has no keys for the system (Equal Earth in GDAL 3.6) it
// writes them with citeSystemInKeys.
std::vector<unsigned char> encodeGeoTiff(const std::uint32_t* argb, int width, int height,
                                         const GeoReference& reference);

// Writes the reference's system into a GeoTIFF's keys, in place, the way GDAL writes one
// that it has no keys for (Mollweide, for instance): a user-defined model whose citation
// is the system's ESRI text, which GDAL reads back. A step of its own, so that it serves
// the file of any encoder that could not name the system.
void citeSystemInKeys(std::vector<unsigned char>& geoTiff, const GeoReference& reference);

}  // namespace quorvel
