#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel::test {

// German's locale, whose numbers have a decimal comma, built with localedef (no root
// needed, and no locale of the machine's own relied on).
struct CommaLocale {
    std::filesystem::path folder;  // for LOCPATH
    std::string name;              // for LC_ALL or setlocale
    std::string environment;       // "LOCPATH=... LC_ALL=... " for a shell command
};

// The locale built into a folder of folder, or nothing when none could be built (no
// localedef or no locale sources: Debian's package locales).
std::optional<CommaLocale> commaLocale(const std::filesystem::path& folder);

}  // namespace quorvel::test
