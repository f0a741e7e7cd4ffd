#pragma once

// The GeoTIFF writer, in a module of its own that is loaded only by the runs that write
// a GeoTIFF: libtiff and the codecs it loads take longer to start than quorvel-render
// itself, and other runs need none of it.

#include "geotiff_writer.h"

namespace quorvel {

struct GeoTiffFunctions {
    // writeGeoTiff (geotiff_writer.h), with the measured compression.
    void (*writeGeoTiff)(const PictureRows& rows, const GeoTiffPlace& place, const ByteSink& out,
                         const PictureWriting& writing);
};

// The module's functions, loaded on the first call. Throws std::runtime_error when the
// module cannot be found or loaded.
const GeoTiffFunctions& geoTiffFunctions();

}  // namespace quorvel

// The module's one entry point.
extern "C" const quorvel::GeoTiffFunctions* quorvel_geotiff_functions();
