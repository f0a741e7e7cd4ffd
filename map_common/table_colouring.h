#pragma once

#include "colour_table_file.h"
#include "elevation_range.h"

#include <memory>

namespace quorvel {

// A colour-table file made ready to colour the maps of one elevation file: the table
// as read, the grid's lowest and highest height it was placed on, and the colour of
// every height.
struct TableColouring {
    ColourTableFile table;
    HeightRange grid;
    std::shared_ptr<const HeightColours> colours;
};

}  // namespace quorvel
