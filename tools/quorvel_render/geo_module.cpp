// The GDAL side of quorvel-render, built as the module that geoFunctions() loads.
#include "geo_functions.h"

namespace {
const quorvel::GeoFunctions functions{quorvel::geographicReference, quorvel::projectedReference, quorvel::esriWkt,
                                      quorvel::encodeGeoTiff, quorvel::citeSystemInKeys};
}

extern "C" __attribute__((visibility("default"))) const quorvel::GeoFunctions* quorvel_geo_functions() {
    return &functions;
}
