#pragma once

#include <filesystem>

namespace quorvel {

// Creates the last folder of path only. True when this call created it; false when it
// already existed, its parent is missing, or the system refused.
bool createFolder(const std::filesystem::path& path) noexcept;

}  // namespace quorvel
