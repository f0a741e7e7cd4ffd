#pragma once

#include <filesystem>

namespace quorvel {

// The platform's separator, for folders and names that are joined as texts, with
// nothing normalised: a root folder then gives the separator twice.
inline constexpr char PathSeparator = '/';

// Creates the last folder of path only. True when this call created it; false when it
// already existed, its parent is missing, or the system refused.
bool createFolder(const std::filesystem::path& path) noexcept;

}  // namespace quorvel
