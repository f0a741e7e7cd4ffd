#pragma once

// An RGB GeoTIFF written through GDAL, its rows coloured side by side and its blocks
// compressed by GDAL on every core. Only the GDAL module of quorvel-render links this:
// nothing here names a GDAL type.

#include "picture_rows.h"

#include <array>
#include <string>
#include <vector>

namespace quorvel {

// Where the picture lies: GDAL's geotransform (the top-left corner of the top-left pixel,
// the pixel's width, two rotations, its height, negative for rows from the north) and the
// coordinate reference system in any form GDAL takes from a user: WKT, a PROJ string or
// "EPSG:4326". Its axes are taken in the traditional GIS order, x (longitude, easting)
// first, as the geotransform's are.
struct GeoReference {
    std::array<double, 6> geoTransform{};
    std::string crs = "EPSG:4326";
};

// How GDAL compresses the blocks. The defaults are the choice measured on the real maps
// (docs/output-formats.md); the others are kept to measure against.
struct GeoTiffCompression {
    bool horizontalPredictor = false;  // PREDICTOR=2 against none
    int level = 1;                     // ZLEVEL
    int blockRows = 32;                // strips of that many rows, or the height of a tile
    int tileWidth = 0;                 // 0 for strips, which then take whole rows
};

// The GDAL creation options of that compression on threads threads (NUM_THREADS).
std::vector<std::string> geoTiffCreationOptions(const GeoTiffCompression& compression, int threads);

// 8 bits a channel, pixel-interleaved, deflate; the rows are coloured on writing.threads
// threads and GDAL compresses on as many. The file goes to out in one piece once GDAL has
// made it in memory. Throws std::runtime_error with GDAL's own message, and lets out's
// and the picture's failures through.
void writeGeoTiff(const PictureRows& rows, const GeoReference& place, const ByteSink& out,
                  const PictureWriting& writing = {}, const GeoTiffCompression& compression = {});

}  // namespace quorvel
