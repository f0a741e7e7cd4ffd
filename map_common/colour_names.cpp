/*
 * Looks up colour names in two separate tables, one for GMT and one for gdaldem, since the same
 * name can have different values in each. Both lookups lower the name's case first and return
 * nothing for an unknown name.
 */
#include "colour_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace quorvel {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

constexpr std::array<NamedColour, 16> GdaldemColourNames{{
    {"white", 255, 255, 255}, {"black", 0, 0, 0},     {"red", 255, 0, 0},     {"green", 0, 255, 0},
    {"blue", 0, 0, 255},      {"yellow", 255, 255, 0}, {"magenta", 255, 0, 255}, {"cyan", 0, 255, 255},
    {"aqua", 0, 191, 191},    {"grey", 191, 191, 191}, {"gray", 191, 191, 191}, {"orange", 255, 127, 0},
    {"brown", 191, 127, 63},  {"purple", 127, 0, 255}, {"violet", 127, 0, 255}, {"indigo", 0, 127, 255},
}};

}  // namespace

std::optional<NamedColour> gmtColourNamed(std::string_view name) {
    const std::string lower = lowerCase(name);
    // The binary search relies on the table being sorted by strcmp on its lower-case names. It
    // yields the first entry not below the key, so equality is still checked.
    const auto* found = std::lower_bound(
        GmtColourNames.begin(), GmtColourNames.end(), lower,
        [](const NamedColour& entry, const std::string& key) { return std::strcmp(entry.name, key.c_str()) < 0; });
    if (found == GmtColourNames.end() || lower != found->name) return std::nullopt;
    return *found;
}

std::optional<NamedColour> gdaldemColourNamed(std::string_view name) {
    const std::string lower = lowerCase(name);
    for (const NamedColour& entry : GdaldemColourNames)
        if (lower == entry.name) return entry;
    return std::nullopt;
}

}  // namespace quorvel
