#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// Walks the header of a classic netCDF file (CDF-1, CDF-2 or CDF-5) and says what is
// wrong when its counts and lengths cannot fit the file: the netCDF library trusts them
// and, given an absurd count, crashes instead of refusing; and given a file cut short
// it reads fill values where the data should be, without an error. headerBytes is the start of
// the file, fileSize its whole size; a header that runs on past headerBytes is not
// looked at further, and headerComplete (when given) says so. Other formats are left to
// the library: nothing is said.
std::optional<std::string> classicHeaderProblem(const std::uint8_t* headerBytes,
                                                std::size_t headerSize, std::uint64_t fileSize,
                                                bool* headerComplete = nullptr);

}  // namespace quorvel
