#pragma once

#include "geo_reference.h"
#include "grid_source.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace quorvel {

// What quorvel-render and the window need of GDAL, in a module of its own that is loaded only when a
// map asks for it: loading GDAL and the libraries it depends on takes longer than
// drawing and writing a small map, which most runs do. Failures throw
// std::runtime_error with GDAL's own message.
struct GeoFunctions {
    // Registers the GeoTIFF driver, which the first file would otherwise wait for.
    void (*prepare)();
    // projectedReference, geoTiffKeysOf, esriWkt and pamSystemXml (geo_reference.h).
    GeoReference (*projectedReference)(const MapProjection& map, const std::array<double, 6>& geoTransform);
    GeoTiffKeys (*geoTiffKeysOf)(const GeoReference& reference);
    std::string (*esriWkt)(const GeoReference& reference);
    std::string (*pamSystemXml)(const GeoReference& reference);
    // Opens an elevation grid GDAL reads (a prepared grid, any raster with overviews):
    // throws std::runtime_error naming the file and what keeps it from being drawn.
    std::shared_ptr<const GridSource> (*openGrid)(const std::filesystem::path& path);
};

// Loads the module, and prepares it, on a thread of its own from its making, so that
// GDAL's start (longer than drawing the largest map on every core) overlaps the drawing;
// geoFunctions() then waits for that load. While the load runs, any thread that is being
// started waits for it (the dynamic loader's lock), so make this once the threads that
// are to overlap it run. Ending it waits for the load too: a process that ended while the
// libraries were still starting would tear down what they set up.
class GeoFunctionsPreload {
public:
    GeoFunctionsPreload();
    ~GeoFunctionsPreload();
    GeoFunctionsPreload(const GeoFunctionsPreload&) = delete;
    GeoFunctionsPreload& operator=(const GeoFunctionsPreload&) = delete;
};

// The module's functions, once loaded (waiting for a load already started, or loading
// them now). Throws std::runtime_error when the module cannot be found or loaded.
const GeoFunctions& geoFunctions();

}  // namespace quorvel

// The module's one entry point.
extern "C" const quorvel::GeoFunctions* quorvel_geo_functions();
