#pragma once

// The projected maps' use of PROJ, through a module of its own that is loaded the first
// time a projected map is drawn: PROJ and the libraries it loads take longer to start
// than a small plate carree map takes to make, and those maps need none of it.

#include "world_projection.h"

namespace quorvel {

struct ProjectionFunctions {
    ProjectedFit (*fitWorld)(const MapProjection& map, int width, int height);
    ProjectedSampling (*sampleWorld)(const MapProjection& map, int width, int height, const GridShape& grid);
    std::vector<GraticuleDot> (*worldGraticule)(const MapProjection& map, int width, int height, int spacing);
};

// The module's functions, loaded on the first call. Throws std::runtime_error when the
// module cannot be found or loaded.
const ProjectionFunctions& projectionFunctions();

}  // namespace quorvel

// The module's one entry point.
extern "C" const quorvel::ProjectionFunctions* quorvel_projection_functions();
