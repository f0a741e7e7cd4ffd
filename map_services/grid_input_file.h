#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel {

// The file on this machine that a GDAL dataset name reads: the name itself, the file
// part of a subdataset name such as NETCDF:"grid.nc":elevation or GTIFF_DIR:2:map.tif
// (the longest part between colons that names an existing file), or the archive a
// /vsizip/ or /vsigzip/ name reads from. Empty for a name that reads no local file
// (/vsicurl/, /vsimem/); a name whose file cannot be found is returned as it is, so that
// opening it reports the system's reason.
std::filesystem::path fileOfDatasetName(const std::string& name);

// Why file must not be handed to GDAL or the netCDF library, which would hang on it,
// crash or read wrong heights: it is neither a regular file nor a folder (a FIFO waits
// for a writer, a device may never end), or it is a classic netCDF file whose header
// does not fit it (GDAL's netCDF driver reads a cut one as fill values, without an
// error). It is opened without waiting. Nothing for a file that can be read, or cannot
// be opened at all: whoever opens it then says why.
std::optional<std::string> fileProblem(const std::filesystem::path& file);

// A problem of a file that input reads, as a problem of input: the problem itself when
// the file is input's own, else "it reads FILE: PROBLEM".
std::string problemOfFileBehind(const std::string& input, const std::string& file, const std::string& problem);

// Checks the file behind a dataset name before GDAL opens it, as fileProblem does, and
// refuses one that cannot be opened too. Throws ImportError naming the dataset.
void checkInputFile(const std::string& name);

}  // namespace quorvel
