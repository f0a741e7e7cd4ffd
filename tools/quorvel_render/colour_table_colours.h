#pragma once

#include "table_colouring.h"

#include <cstdint>
#include <filesystem>
#include <future>

namespace quorvel {

// Reads and checks a colour-table file and colours every height with it for the maps
// of one elevation file (its path and row layout). A name that is no file but names one
// of GMT's master tables ("geo", "SCM/batlow": gmtMasterTable) takes that table,
// stretched over the grid as GMT stretches it. A GMT table is coloured by its own rule,
// gdaldem text by GDAL, which starts loading on a thread as soon as the file is known to
// be gdaldem text, beside the read of the grid's extremes. The extremes are those of the
// whole elevation file; they are read when the colours depend on them, or always when
// forKey (a key's swatches beyond the table depend on them too). Otherwise the range is
// the whole 16-bit one.
//
// Throws ColourFileError for a table that cannot be used, FileError when the elevation
// file cannot be read, std::runtime_error when GDAL cannot be loaded or fails.
TableColouring colourTableFor(const std::filesystem::path& tableFile, const std::filesystem::path& elevationPath,
                              std::int16_t layout, bool forKey);

// The same without a key, the table read and checked at once (its faults thrown here);
// gdaldem text's colours made on a thread of its own, where GDAL loads, so that the
// caller can draw meanwhile, a GMT table's at once (the future is then ready).
std::future<TableColouring> colourTableBeside(const std::filesystem::path& tableFile,
                                              const std::filesystem::path& elevationPath, std::int16_t layout);

}  // namespace quorvel
