#pragma once

#include "map_projection.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// The GDAL side of a map in a projection. Failures throw std::runtime_error with GDAL's
// own message.

// The map as an RGB GeoTIFF (8 bits a channel, deflate) of the picture, its rows of
// 0xFFRRGGBB pixels, with that geotransform in the projection's metres and the projected
// coordinate system in the file's own GeoTIFF keys, so that the file alone places the
// map: a sidecar .aux.xml would be lost, or left stale, when the file is replaced.
std::vector<unsigned char> encodeProjectedGeoTiff(const std::uint32_t* argb, int width, int height,
                                                  const std::array<double, 6>& geoTransform,
                                                  const MapProjection& map);

// The projected coordinate system as ESRI well-known text, the form .prj files beside
// world files hold.
std::string projectedWkt(const MapProjection& map);

}  // namespace quorvel
