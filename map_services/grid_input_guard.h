#pragma once

#include <optional>
#include <string>

namespace quorvel {

// Puts a guard, once for the process, in front of GDAL's access to the machine's own
// files, in place of GDAL's handler of them, through its plugin interface: every file
// GDAL opens, by whichever driver, through however many VRT sources and whenever it
// opens them (some only on the first read of a cell), is first opened without waiting
// and looked at, and one that fileProblem() refuses (a
// FIFO, a device, a classic netCDF file whose header does not fit it) is not opened at
// all: the opening fails with that reason instead of hanging, crashing the netCDF
// library or reading fill values.
void guardGdalFiles();

// The first file the guard refused since the last call, and why.
struct GuardRefusal {
    std::string file;
    std::string problem;
};
std::optional<GuardRefusal> takeGuardRefusal();

}  // namespace quorvel
