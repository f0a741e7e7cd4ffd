/*
 * Only a null result from the first opener leads to the second; an exception from it ends the
 * call.
 */
#include "grid_opening.h"

#include "geo_functions.h"
#include "geotiff_functions.h"

namespace quorvel {

std::shared_ptr<const GridSource> openGridFile(const std::filesystem::path& path) {
    if (auto prepared = geoTiffFunctions().openPreparedGrid(path)) return prepared;
    return geoFunctions().openGrid(path);
}

}  // namespace quorvel
