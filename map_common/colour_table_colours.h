#pragma once

#include "table_colouring.h"

#include <cstdint>
#include <filesystem>

namespace quorvel {

struct MapSettings;

// Reads and checks a colour-table file and colours every height with it for the maps
// of one elevation file (its path and row layout). A name that is no file but names one
// of GMT's master tables ("geo", "SCM/batlow": gmtMasterTable) takes that table,
// stretched over the grid as GMT stretches it. A GMT table is coloured by GMT's rule,
// gdaldem text by gdaldem's, neither of which needs GDAL. The extremes are those of the
// whole elevation file; they are read when the colours depend on them, or always when
// forKey (a key's swatches beyond the table depend on them too). Otherwise the range is
// the whole 16-bit one.
//
// Throws ColourFileError for a table that cannot be used, FileError when the elevation
// file cannot be read.
TableColouring colourTableFor(const std::filesystem::path& tableFile, const std::filesystem::path& elevationPath,
                              std::int16_t layout, bool forKey);
// The same for the grid the settings draw: the ETOPO5 file, or a grid read through a
// raster library, whose extremes are those of its finest level of at most 4096 columns
// (the extremes of its averages, where it has overviews), cells without data left out.
TableColouring colourTableFor(const std::filesystem::path& tableFile, const MapSettings& settings, bool forKey);

}  // namespace quorvel
