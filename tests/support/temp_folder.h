#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);

// The names in folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

// A full elevation file of either layout whose height at (record, cell) is given by
// heightOf; records from 1, cells from 0 as in the file.
template <typename F>
void writeElevationFile(const std::filesystem::path& file, bool datLayout, int records,
                        F heightOf);

}  // namespace quorvel::test

#include "temp_folder.inl"
