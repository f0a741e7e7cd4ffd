#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quorvel {

// A problem with the content of an open grid, found before the file's name is known
// to the code that finds it.
class GridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why an import was refused: the file concerned and what is wrong with it.
class ImportError : public std::runtime_error {
public:
    ImportError(const std::filesystem::path& file, const std::string& problem)
        : std::runtime_error(file.string() + ": " + problem), file_(file), problem_(problem) {}
    const std::filesystem::path& file() const noexcept { return file_; }
    const std::string& problem() const noexcept { return problem_; }

private:
    std::filesystem::path file_;
    std::string problem_;
};

}  // namespace quorvel
