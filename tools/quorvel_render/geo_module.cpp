// The GDAL side of quorvel-render, built as the module that geoFunctions() loads.
#include "gdaldem_colours.h"
#include "geo_functions.h"

namespace {
const quorvel::GeoFunctions functions{quorvel::geographicReference, quorvel::projectedReference, quorvel::esriWkt,
                                      quorvel::encodeGeoTiff, quorvel::citeSystemInKeys,
                                      quorvel::gdaldemHeightColours};
}

extern "C" __attribute__((visibility("default"))) const quorvel::GeoFunctions* quorvel_geo_functions() {
    return &functions;
}
