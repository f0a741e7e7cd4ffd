#include "geo_functions.h"

#include "program_module.h"

namespace quorvel {

const GeoFunctions& geoFunctions() {
    static const GeoFunctions& functions = *reinterpret_cast<const GeoFunctions* (*)()>(programModuleEntry(
        QUORVEL_GEO_MODULE_NAME, "quorvel_geo_functions", "GDAL's part of the program"))();
    return functions;
}

}  // namespace quorvel
