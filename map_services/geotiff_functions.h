#pragma once

// The GeoTIFF writer and the reader of prepared grids, in a module of its own that is
// loaded only by the runs that write a GeoTIFF or read a grid: libtiff and the codecs it
// loads take longer to start than quorvel-render itself, and other runs need none of it.

#include "geotiff_writer.h"
#include "grid_source.h"

#include <filesystem>
#include <memory>

namespace quorvel {

struct GeoTiffFunctions {
    // writeGeoTiff (geotiff_writer.h), with the measured compression.
    void (*writeGeoTiff)(const PictureRows& rows, const GeoTiffPlace& place, const ByteSink& out,
                         const PictureWriting& writing);
    // openPreparedGrid (prepared_grid.h): a prepared grid through libtiff, or null.
    std::shared_ptr<const GridSource> (*openPreparedGrid)(const std::filesystem::path& path);
};

// The module's functions, loaded on the first call. Throws std::runtime_error when the
// module cannot be found or loaded.
const GeoTiffFunctions& geoTiffFunctions();

}  // namespace quorvel

// The module's one entry point.
extern "C" const quorvel::GeoTiffFunctions* quorvel_geotiff_functions();
