#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quorvel {

// Why a file could not be read or replaced: a sentence for the user, and the system's
// cause (an errno value) for callers that show errors by their own numbers; and, where
// one of several files failed, which one.
class FileError : public std::runtime_error {
public:
    FileError(int cause, const std::string& message, std::filesystem::path file = {})
        : std::runtime_error(message), cause_(cause), file_(std::move(file)) {}
    int cause() const noexcept { return cause_; }
    const std::filesystem::path& file() const noexcept { return file_; }

private:
    int cause_;
    std::filesystem::path file_;
};

}  // namespace quorvel
