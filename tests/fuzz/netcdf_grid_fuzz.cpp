// Arbitrary bytes as a classic netCDF file in memory, through the import tool's header
// check, its search
// for the elevation variable and its checks of the grid and of every value.
#include "import_error.h"
#include "netcdf_grid.h"
#include "netcdf_header_check.h"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Classic and 64-bit offset files only: the HDF5 reader behind netCDF-4 is not ours
    // to harden.
    if (size < 4 || std::memcmp(data, "CDF", 3) != 0) return 0;
    // The import tool refuses these before the library reads them, and so does this.
    if (quorvel::classicHeaderProblem(data, size, size)) return 0;
    std::vector<std::uint8_t> copy(data, data + size);  // the library may not write it, but takes void*
    int ncid = -1;
    if (nc_open_mem("fuzz.nc", NC_NOWRITE, copy.size(), copy.data(), &ncid) != NC_NOERR) return 0;
    try {
        quorvel::GridPlacement placement = quorvel::findElevationGrid(ncid);
        (void)quorvel::readElevationGrid(ncid, placement);
    } catch (const quorvel::GridError&) {
        // A refusal is the expected answer to nearly every input.
    }
    nc_close(ncid);
    return 0;
}
