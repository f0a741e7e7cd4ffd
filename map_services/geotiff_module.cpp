// The GeoTIFF writer and the prepared grids' reader, built as the module that
// geoTiffFunctions() loads.
#include "geotiff_functions.h"
#include "prepared_grid.h"

namespace quorvel {
namespace {

void writeMeasuredGeoTiff(const PictureRows& rows, const GeoTiffPlace& place, const ByteSink& out,
                          const PictureWriting& writing) {
    writeGeoTiff(rows, place, out, writing);
}

const GeoTiffFunctions functions{writeMeasuredGeoTiff, openPreparedGrid};

}  // namespace
}  // namespace quorvel

extern "C" __attribute__((visibility("default"))) const quorvel::GeoTiffFunctions* quorvel_geotiff_functions() {
    return &quorvel::functions;
}
