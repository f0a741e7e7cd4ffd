#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// Why a file could not be read or replaced: a sentence for the user, and the system's
// cause (an errno value) for callers that show errors by their own numbers.
class FileError : public std::runtime_error {
public:
    FileError(int cause, const std::string& message) : std::runtime_error(message), cause_(cause) {}
    int cause() const noexcept { return cause_; }

private:
    int cause_;
};

}  // namespace quorvel
