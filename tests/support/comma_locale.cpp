#include "comma_locale.h"

#include "shell_command.h"

#include <cstdlib>

namespace quorvel::test {

std::optional<CommaLocale> commaLocale(const std::filesystem::path& folder) {
    CommaLocale locale{folder / "locales", "de_DE.UTF-8", ""};
    std::filesystem::create_directories(locale.folder);
    locale.environment = "LOCPATH=" + quoted(locale.folder.string()) + " LC_ALL=" + locale.name + " ";
    const std::filesystem::path point = folder / "decimal_point";
    // localedef exits 1 for mere warnings about the sources: what counts is a locale
    // that loads and writes a comma.
    const std::string build = "localedef -i de_DE -f UTF-8 " + quoted((locale.folder / locale.name).string()) +
                              " >/dev/null 2>&1; " + locale.environment + "locale decimal_point >" +
                              quoted(point.string()) + " 2>/dev/null";
    if (std::system(build.c_str()) != 0 || textOf(point) != ",\n") return std::nullopt;
    return locale;
}

}  // namespace quorvel::test
