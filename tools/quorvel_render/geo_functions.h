#pragma once

#include "geo_reference.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// What quorvel-render and the window need of GDAL (geo_reference.h, gdaldem_colours.h),
// in a module of its own that is loaded only when a map asks for it: loading GDAL and
// the libraries it depends on takes longer than drawing and writing a small map, which
// most runs do. Failures throw std::runtime_error with GDAL's own message.
struct GeoFunctions {
    GeoReference (*geographicReference)(const std::array<double, 6>& geoTransform);
    GeoReference (*projectedReference)(const MapProjection& map, const std::array<double, 6>& geoTransform);
    std::string (*esriWkt)(const GeoReference& reference);
    std::vector<unsigned char> (*encodeGeoTiff)(const std::uint32_t* argb, int width, int height,
                                                const GeoReference& reference);
    void (*citeSystemInKeys)(std::vector<unsigned char>& geoTiff, const GeoReference& reference);
    // gdaldemHeightColours (gdaldem_colours.h), made by the GDAL loaded.
    std::vector<std::uint32_t> (*gdaldemHeightColours)(const std::string& colourText, int lowest, int highest);
};

// The module's functions, loaded on the first call. Throws std::runtime_error when the
// module cannot be found or loaded.
const GeoFunctions& geoFunctions();

}  // namespace quorvel

// The module's one entry point.
extern "C" const quorvel::GeoFunctions* quorvel_geo_functions();
