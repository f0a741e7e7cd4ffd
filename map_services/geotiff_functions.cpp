/*
 * Loads the GeoTIFF module when first asked and gives each later caller the same table of
 * functions.
 */
#include "geotiff_functions.h"

#include "program_module.h"

namespace quorvel {

const GeoTiffFunctions& geoTiffFunctions() {
    static const GeoTiffFunctions& functions = programModuleFunctions<GeoTiffFunctions>(
        QUORVEL_GEOTIFF_MODULE_NAME, "quorvel_geotiff_functions", "the GeoTIFF writer");
    return functions;
}

}  // namespace quorvel
