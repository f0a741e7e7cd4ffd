// The PROJ side of the projected maps, built as the module that projectionFunctions()
// loads.
#include "projection_functions.h"

namespace {
const quorvel::ProjectionFunctions functions{quorvel::fitWorld, quorvel::sampleWorld, quorvel::worldGraticule};
}

extern "C" __attribute__((visibility("default"))) const quorvel::ProjectionFunctions* quorvel_projection_functions() {
    return &functions;
}
