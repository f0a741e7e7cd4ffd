// The PROJ side of the projected maps, built as the module that projectionFunctions()
// loads.
#include "projection_functions.h"

namespace {
void prepare(const quorvel::MapProjection& map) { const quorvel::ProjectionTransform transform(map); }

const quorvel::ProjectionFunctions functions{prepare, quorvel::fitWorld, quorvel::sampleWorld, quorvel::worldGraticule};
}

extern "C" __attribute__((visibility("default"))) const quorvel::ProjectionFunctions* quorvel_projection_functions() {
    return &functions;
}
