#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// What quorvel-render and the window need of GDAL, in a module of its own that is loaded only when a
// map asks for it: loading GDAL and the libraries it depends on takes longer than
// drawing and writing a small map, which most runs do. Failures throw
// std::runtime_error with GDAL's own message.
struct GeoFunctions {
    // An RGB GeoTIFF (8 bits a channel, deflate) of the picture, its rows of 0xFFRRGGBB
    // pixels, in the geographic coordinates of WGS 84 (EPSG:4326) with that geotransform.
    std::vector<unsigned char> (*encodeGeoTiff)(const std::uint32_t* argb, int width, int height,
                                                const std::array<double, 6>& geoTransform);
    // EPSG:4326 as well-known text, in the form .prj files beside world files hold.
    std::string (*geographicWkt)();
    // gdaldemHeightColours (gdaldem_colours.h), made by the GDAL loaded.
    std::vector<std::uint32_t> (*gdaldemHeightColours)(const std::string& colourText, int lowest, int highest);
};

// The module's functions, loaded on the first call. Throws std::runtime_error when the
// module cannot be found or loaded.
const GeoFunctions& geoFunctions();

}  // namespace quorvel

// The module's one entry point.
extern "C" const quorvel::GeoFunctions* quorvel_geo_functions();
