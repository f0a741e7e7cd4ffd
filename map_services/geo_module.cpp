// The GDAL side of quorvel-render, built as the module that geoFunctions() loads.
#include "geo_functions.h"
#include "geo_reference.h"
#include "raster_grid.h"

#include <gdal_frmts.h>

namespace quorvel {
namespace {

void prepare() {
    GDALRegister_GTiff();
}

std::shared_ptr<const GridSource> openGrid(const std::filesystem::path& path) {
    return openRasterGrid(path);
}

const GeoFunctions functions{prepare, projectedReference, geoTiffKeysOf, esriWkt, pamSystemXml, openGrid};

}  // namespace
}  // namespace quorvel

extern "C" __attribute__((visibility("default"))) const quorvel::GeoFunctions* quorvel_geo_functions() {
    return &quorvel::functions;
}
