#pragma once

#include <filesystem>
#include <string>

namespace quorvel {

// The file on this machine that a GDAL dataset name reads: the name itself, or the file
// part of a subdataset name such as NETCDF:"grid.nc":elevation or GTIFF_DIR:2:map.tif
// (the longest part between colons that names an existing file). A name whose file
// cannot be found is returned as it is, so that opening it reports the system's reason.
std::filesystem::path fileOfDatasetName(const std::string& name);

// Checks the file behind a dataset name before GDAL opens it: it is opened without
// waiting, so that a FIFO, a device or a folder is refused at once instead of hanging
// the import, and a classic netCDF file must hold all the data its header declares
// (GDAL's netCDF driver reads a cut one as fill values, without an error). Throws
// ImportError naming the dataset.
void checkInputFile(const std::string& name);

}  // namespace quorvel
