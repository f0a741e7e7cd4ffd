#pragma once

#include "grid_warp.h"

#include <string>

namespace quorvel {

// The area average of the grid's cells over each cell of the 5-minute target grid, as
// GDAL's warper takes it (each cell weighted by the part of it inside the target cell,
// cells without data left out, NaN where none has data), but exact: where the target
// cells' edges fall on a lattice of whole fractions of the grid's cells, as they do for
// every grid whose spacing divides 5 minutes, every weight is a whole number of lattice
// squares, so that the average of whole-number heights is one sum and one correctly
// rounded division, and an average of exactly half a metre stays one. GDAL's warper
// computes its weights from transformed coordinates, and its noise turned such halves
// either way. Returns false, having read nothing, for a grid whose cells do not line up
// so; throws ImportError naming the dataset when GDAL cannot read it.
bool averageOntoTargetGrid(const SourceGrid& grid, const std::string& name, bool progress, const TargetRow& row);

}  // namespace quorvel
