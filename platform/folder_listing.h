#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// True when name matches a wildcard pattern of '*' and '?', without regard to case.
// As on the desktop this program comes from, a pattern ending in ".*" also matches a
// name that has no dot at all ("etopo5*.*" finds "etopo5").
bool matchesPattern(std::string_view name, std::string_view pattern);

// The regular files of folder whose names match pattern, sorted by name without
// regard to case. A folder that does not exist or cannot be read is an error.
std::vector<std::string> listFiles(const std::filesystem::path& folder,
                                   std::string_view pattern = "*.*");

std::string toLowerAscii(std::string_view text);

}  // namespace quorvel
