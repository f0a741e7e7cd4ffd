// Arbitrary bytes as the start of a classic netCDF file of any size, through the import
// tool's check that the file holds the data its header declares: the one part of the
// reading that is the project's own code, and the one that must not trust the counts.
#include "grid_input_netcdf.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    (void)quorvel::classicHeaderProblem(data, size, size);
    // The same bytes as the start of a longer file, read on in windows past the bytes at
    // hand, so that headers that run on are walked too.
    (void)quorvel::classicHeaderProblem(data, size, size + std::uint64_t{data[size - 1]} * 4096 + 1);
    return 0;
}
