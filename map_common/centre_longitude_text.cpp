#include "centre_longitude_text.h"

#include "map_projection.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace quorvel {

namespace {

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Degrees as people write them: digits with a point and a sign at most.
std::optional<double> degreesFromText(std::string_view text) {
    // The conversion takes a minus sign but no plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    const std::string_view number = text.starts_with('-') ? text.substr(1) : text;
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : number.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || !allDigits(whole) || !allDigits(fraction)) return std::nullopt;
    double centre = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), centre, std::chars_format::fixed);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return centre;
}

}  // namespace

std::optional<double> centreLongitudeFromText(std::string_view text) {
    const auto centre = degreesFromText(text);
    if (!centre || !isCentreLongitude(*centre)) return std::nullopt;
    return centre;
}

std::optional<double> centreLatitudeFromText(std::string_view text) {
    const auto centre = degreesFromText(text);
    if (!centre || !(*centre >= -90.0 && *centre <= 90.0)) return std::nullopt;
    // -0 is the equator, shown and written as 0.
    return *centre == 0.0 ? 0.0 : *centre;
}

std::string centreLongitudeText(double centre) {
    // Fixed notation, never an exponent that the reading above would refuse: at most a
    // sign, three digits, the point and the digits of a double's shortest fraction.
    std::array<char, 400> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), centre, std::chars_format::fixed);
    return error == std::errc{} ? std::string(text.data(), end) : std::string();
}

}  // namespace quorvel
