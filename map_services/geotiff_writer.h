#pragma once

// An RGBA GeoTIFF, its strips coloured and compressed side by side on every core and laid
// out by libtiff. The alpha is the picture's own where it colours in Rgba32 (the map's
// rows make what shows no sample transparent, so that a GIS shows no back colour around
// a projected world or on a row the drawing never reaches), opaque otherwise. No GDAL: GDAL's start alone takes longer than colouring and
// compressing the largest map, so what only GDAL knows (a projected system's keys) comes
// in as GeoTIFF keys, asked for once the pixels are written.

#include "picture_rows.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// A coordinate system as a GeoTIFF holds it: the three tags of its keys.
struct GeoTiffKeys {
    std::vector<std::uint16_t> directory;  // GeoKeyDirectoryTag
    std::vector<double> doubles;           // GeoDoubleParamsTag, none when no key needs one
    std::string ascii;                     // GeoAsciiParamsTag, each text ended by '|'

    bool operator==(const GeoTiffKeys&) const = default;
};

// Where the picture lies: GDAL's geotransform (the top-left corner of the top-left pixel,
// the pixel's width, two rotations, its height, negative for rows from the north; no
// rotation) and the coordinate system's keys. The keys are asked for once the pixels
// are written, so that a source slow to start works beside them.
struct GeoTiffPlace {
    std::array<double, 6> geoTransform{};
    std::function<GeoTiffKeys()> keys;
};

// How the strips are compressed. The defaults are the choice measured on the real maps
// (docs/output-formats.md); the others are kept to measure against.
struct GeoTiffCompression {
    int level = 1;       // libdeflate's, 1 to 12
    int stripRows = 32;  // rows a strip, the last one shorter
};

// 8 bits a channel, red, green, blue and unassociated alpha pixel-interleaved, each strip
// a zlib stream of its own (TIFF's Adobe deflate), no predictor; the same bytes whatever
// writing.threads. The file is made in memory (its directory, written last, is pointed
// to from its start) and goes to out in one piece. Throws std::invalid_argument for a
// place or compression a GeoTIFF cannot hold, std::runtime_error with libtiff's
// complaint, and lets out's, the picture's and the keys' failures through; out then has
// nothing.
void writeGeoTiff(const PictureRows& rows, const GeoTiffPlace& place, const ByteSink& out,
                  const PictureWriting& writing = {}, const GeoTiffCompression& compression = {});

}  // namespace quorvel
