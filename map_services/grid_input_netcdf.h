#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// Reads up to size bytes of the file at offset into into and returns how many it read:
// fewer only at the end of the file. May throw.
using ReadAt = std::function<std::size_t(std::uint8_t* into, std::size_t size, std::uint64_t offset)>;

// A classic netCDF header longer than this is refused: real grids' headers take a few
// kilobytes, and the library holds the whole header in memory.
inline constexpr std::uint64_t NetcdfHeaderLimit = std::uint64_t{16} << 20;

// A list of attributes longer than this (the global one or a variable's) is refused:
// GDAL's netCDF driver takes time quadratic in a list's length (a minute for 300,000).
// netCDF itself allowed no more than this in a list before version 4.5, and real grids
// have tens.
inline constexpr std::uint64_t NetcdfAttributeLimit = 8192;

// Walks the whole header of a classic netCDF file (CDF-1, CDF-2 or CDF-5), a piece at a
// time so that memory stays small whatever the header's length, and says what is wrong
// when its counts and lengths cannot fit the file: the netCDF library trusts them and,
// given an absurd count, crashes instead of refusing; and given a file cut short it reads
// fill values where the data should be, without an error. A header longer than
// NetcdfHeaderLimit, or a list of attributes longer than NetcdfAttributeLimit, is refused
// as such. Other formats are left to the library: nothing is said.
std::optional<std::string> classicHeaderProblem(const ReadAt& read, std::uint64_t fileSize);

// The same for the start of a file held in memory: bytes are its first size bytes, the
// rest up to fileSize reads as zeros (as a sparse file's would).
std::optional<std::string> classicHeaderProblem(const std::uint8_t* bytes, std::size_t size,
                                                std::uint64_t fileSize);

}  // namespace quorvel
