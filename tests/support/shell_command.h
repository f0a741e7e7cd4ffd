#pragma once

#include <filesystem>
#include <string>

namespace quorvel::test {

// text in single quotes for the shell, so that any name reaches a program as it is.
std::string quoted(const std::string& text);

// The whole of a file, or nothing when it cannot be read.
std::string textOf(const std::filesystem::path& file);

}  // namespace quorvel::test
