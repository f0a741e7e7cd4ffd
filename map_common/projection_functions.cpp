/*
 * Binds the projection module's table through a function-local static; if loading throws, the next
 * call tries again.
 */
#include "projection_functions.h"

#include "program_module.h"

namespace quorvel {

const ProjectionFunctions& projectionFunctions() {
    static const ProjectionFunctions& functions = programModuleFunctions<ProjectionFunctions>(
        QUORVEL_PROJECTION_MODULE_NAME, "quorvel_projection_functions", "PROJ's part of the program");
    return functions;
}

}  // namespace quorvel
