// The GDAL side of quorvel-render, built as the module that geoFunctions() loads.
#include "gdaldem_colours.h"
#include "geo_functions.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_frmts.h>
#include <ogr_spatialref.h>

#include <stdexcept>

namespace quorvel {
namespace {

// The colon and GDAL's text are added only when GDAL has a message; otherwise the exception reads
// just as what does.
std::runtime_error gdalFailure(const char* what) {
    const char* message = CPLGetLastErrorMsg();
    return std::runtime_error(std::string(what) + (message && *message ? ": " + std::string(message) : ""));
}

OGRSpatialReference geographic() {
    OGRSpatialReference reference;
    if (reference.importFromEPSG(4326) != OGRERR_NONE) throw gdalFailure("cannot make EPSG:4326");
    // Longitude first, as a geotransform's x is.
    reference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return reference;
}

// loadAndPrepare calls this once, before geoFunctions() hands out the table, so the GTiff driver
// is registered before any caller can ask for a GeoTIFF.
void prepare() {
    GDALRegister_GTiff();
}

void writeMeasuredGeoTiff(const PictureRows& rows, const GeoReference& place, const ByteSink& out,
                          const PictureWriting& writing) {
    writeGeoTiff(rows, place, out, writing);
}

std::string geographicWkt() {
    const char* options[] = {"FORMAT=WKT1_ESRI", nullptr};
    char* text = nullptr;
    if (geographic().exportToWkt(&text, options) != OGRERR_NONE || !text)
        throw gdalFailure("cannot write EPSG:4326 as text");
    std::string wkt(text);
    // exportToWkt allocates the text with GDAL's allocator, so it is copied first and then given
    // back with CPLFree.
    CPLFree(text);
    return wkt;
}

const GeoFunctions functions{prepare, writeMeasuredGeoTiff, geographicWkt, gdaldemHeightColours};

}  // namespace
}  // namespace quorvel

// C linkage keeps the name unmangled, as loadModule looks it up with dlsym, and default visibility
// exports it even where the module's other symbols are hidden.
extern "C" __attribute__((visibility("default"))) const quorvel::GeoFunctions* quorvel_geo_functions() {
    return &quorvel::functions;
}
