/*
 * Works out the region a map shows after a zoom or a pan, and turns regions and places into text
 * and typed text into regions. A new region is first laid out with plain sums that may pass a pole
 * or the antimeridian, then brought back into range: on a grid that wraps by shifting latitudes
 * and wrapping longitudes, on any other by moving it over the grid. Typed edges are parsed one by
 * one and then checked together against the grid. No state is kept between calls.
 */
#include "map_zoom.h"

#include "region_sampling.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {

// Sums of degrees drift by a few units in the last place; a region within this of the
// whole grid is the whole grid.
constexpr double DegreeTolerance = 1e-9;

double wrapped(double longitude) {
    // Into -180 .. 180, 180 itself kept rather than turned into -180.
    double l = std::fmod(longitude + 180.0, 360.0);
    // fmod keeps the sign of its dividend: -190 gives -10 here, which becomes 350 and then 170.
    if (l < 0.0) l += 360.0;
    l -= 180.0;
    return l == -180.0 && longitude > 0.0 ? 180.0 : l;
}

// The region's longitudes as a region is kept on a grid that wraps.
GeoRegion settled(GeoRegion region, const GridShape& grid, double centreLongitude) {
    if (!grid.wraps) return region;
    // Measured before the edges change, because east is rebuilt from it below.
    const double span = region.longitudeSpan();
    // A full turn cannot be told from its wrapped edges, which would meet, so it takes the grid's
    // own edges and keeps only its latitudes.
    if (span >= 360.0 - DegreeTolerance) {
        const GeoRegion whole = gridRegionOf(grid, centreLongitude);
        region.west = whole.west;
        region.east = whole.east;
        return region;
    }
    // West 170 with a span of 30 puts east at 200, held as -160; longitudeSpan still reads 30 from
    // that pair.
    region.west = wrapped(region.west);
    if (region.west == 180.0) region.west = -180.0;
    region.east = region.west + span;
    if (region.east > 180.0) region.east -= 360.0;
    return region;
}

// Moves the region by whole turns so that its middle lies as near the grid's as it can.
GeoRegion nearestTurn(GeoRegion region, const GeoRegion& whole) {
    const double middle = region.west + region.longitudeSpan() / 2.0;
    const double gridMiddle = (whole.west + whole.east) / 2.0;
    const double turns = std::round((gridMiddle - middle) / 360.0);
    region.west += 360.0 * turns;
    region.east = region.west + region.longitudeSpan();
    return region;
}

// Shifts the latitudes, keeping their span, so that neither passes a pole.
void keepWithinPoles(GeoRegion& region) {
    // Taken before either edge moves. The cap at 180 keeps the second test from undoing the first:
    // -100 to 100 becomes -90 to 90, while 75 to 95 becomes 70 to 90.
    const double span = std::min(region.latitudeSpan(), 180.0);
    if (region.north > 90.0) {
        region.north = 90.0;
        region.south = 90.0 - span;
    }
    if (region.south < -90.0) {
        region.south = -90.0;
        region.north = -90.0 + span;
    }
}

// On a grid that does not wrap: the region moved so that its middle lies over the grid.
GeoRegion middleOverGrid(GeoRegion region, const GridShape& grid) {
    const GeoRegion whole = gridRegionOf(grid, 0.0);
    region = nearestTurn(region, whole);
    const double span = region.longitudeSpan();
    // The middle is clamped, not the edges, so the region may overhang the grid by half its span:
    // over a grid from 0 to 40, a span of 20 with its middle at 45 ends as 30 to 50.
    const double middle = std::clamp(region.west + span / 2.0, whole.west, whole.east);
    region.west = middle - span / 2.0;
    region.east = middle + span / 2.0;
    const double height = region.latitudeSpan();
    const double latitude = std::clamp(region.middleLatitude(), whole.south, whole.north);
    region.south = latitude - height / 2.0;
    region.north = latitude + height / 2.0;
    // A middle clamped near a pole can still leave an edge beyond it.
    keepWithinPoles(region);
    return region;
}

// The edges are left unwrapped, so east stays greater than west for a positive width; the callers
// bring them into range.
GeoRegion aboutCentre(GeoPoint centre, double width, double height) {
    return {centre.longitude - width / 2.0, centre.longitude + width / 2.0, centre.latitude - height / 2.0,
            centre.latitude + height / 2.0};
}

// The letter carries the side, so the digits are those of the absolute value, to three decimals:
// -12.3456 gives 12.346 and the negative letter, -0.0004 gives 0.000 and the positive one.
std::string degreesText(double value, char positive, char negative) {
    std::array<char, 64> digits{};
    const auto end =
        std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value), std::chars_format::fixed, 3).ptr;
    const std::string magnitude(digits.data(), end);
    // What rounds to nought is on neither side: the equator is north, the meridian east.
    const bool nought = magnitude.find_first_not_of("0.") == std::string::npos;
    return magnitude + "\u00B0" + (value < 0.0 && !nought ? negative : positive);
}

// The result views the caller's characters and is valid only as long as they are.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

// Pixel y grows downwards, hence the subtraction from north. The longitude is not wrapped: 150 of
// 200 pixels across a region from 170 to -170 gives 185. Width and height must not be zero.
GeoPoint regionPointAt(const GeoRegion& region, int width, int height, double x, double y) {
    return {region.west + x * region.longitudeSpan() / width, region.north - y * region.latitudeSpan() / height};
}

GeoRegion zoomedIn(const GeoRegion& region, GeoPoint centre, const GridShape& grid) {
    GeoRegion in = aboutCentre(centre, region.longitudeSpan() / 2.0, region.latitudeSpan() / 2.0);
    if (!grid.wraps) return middleOverGrid(in, grid);
    keepWithinPoles(in);
    // The centre longitude matters only for a full turn, which half a region's span does not
    // reach, so 0.0 will do.
    return settled(in, grid, 0.0);
}

std::optional<GeoRegion> zoomedOut(const GeoRegion& region, const GridShape& grid, double centreLongitude) {
    const GeoRegion whole = gridRegionOf(grid, centreLongitude);
    // Each span is capped by itself, so a region can already go once round the globe while its
    // latitudes still grow.
    const double width = std::min(region.longitudeSpan() * 2.0, whole.longitudeSpan());
    const double height = std::min(region.latitudeSpan() * 2.0, whole.latitudeSpan());
    if (width >= whole.longitudeSpan() - DegreeTolerance && height >= whole.latitudeSpan() - DegreeTolerance)
        return std::nullopt;
    // Averaging the edges would fail across the antimeridian: 170 to -170 would give 0, where this
    // gives 180.
    const double middle = region.west + region.longitudeSpan() / 2.0;
    GeoRegion out = aboutCentre({middle, region.middleLatitude()}, width, height);
    if (grid.wraps) {
        keepWithinPoles(out);
        return settled(out, grid, centreLongitude);
    }
    // No larger than the grid, the region is brought wholly over it, so that zooming out
    // ends at the whole grid wherever it started.
    out = nearestTurn(out, whole);
    // An overhang of 5 degrees on the east makes west - east equal -5, which moves both edges west
    // and keeps the span.
    const double east = std::max(0.0, out.east - whole.east), west = std::max(0.0, whole.west - out.west);
    out.west += west - east;
    out.east += west - east;
    const double north = std::max(0.0, out.north - whole.north), south = std::max(0.0, whole.south - out.south);
    out.south += south - north;
    out.north += south - north;
    return out;
}

GeoRegion panned(const GeoRegion& region, double east, double north, const GridShape& grid) {
    // East is rebuilt from the span, so that it exceeds west even when the region crosses the
    // antimeridian.
    GeoRegion moved{region.west + east, region.west + region.longitudeSpan() + east, region.south + north,
                    region.north + north};
    if (!grid.wraps) return middleOverGrid(moved, grid);
    // Panning 60 to 80 north by 20 stops at 70 to 90, the span unchanged.
    keepWithinPoles(moved);
    if (region.longitudeSpan() >= 360.0 - DegreeTolerance) {
        // Once round the globe, a drag east or west changes nothing but the numbers.
        moved.west = region.west;
        moved.east = region.east;
        return moved;
    }
    return settled(moved, grid, 0.0);
}

std::string regionText(const GeoRegion& region) {
    // Edges may lie up to a turn outside the usual range, as on a grid counted from 0: 200 is
    // written as 160 W.
    auto longitude = [](double l) { return degreesText(l > 180.0 ? l - 360.0 : l < -180.0 ? l + 360.0 : l, 'E', 'W'); };
    return longitude(region.west) + " - " + longitude(region.east) + ", " + degreesText(region.south, 'N', 'S') +
           " - " + degreesText(region.north, 'N', 'S');
}

std::string placeText(GeoPoint place) {
    return degreesText(place.longitude, 'E', 'W') + ", " + degreesText(place.latitude, 'N', 'S');
}

// Only the form is judged here, not the range, so 500 is read as a number. A letter of the other
// axis, such as N on a longitude, stays in the text and makes it fail.
std::optional<double> degreesFromText(std::string_view text, bool latitude) {
    text = trimmed(text);
    double sign = 1.0;
    if (!text.empty()) {
        const char last = static_cast<char>(text.back() & ~0x20);  // upper case
        const char positive = latitude ? 'N' : 'E', negative = latitude ? 'S' : 'W';
        if (last == positive || last == negative) {
            sign = last == negative ? -1.0 : 1.0;
            // Trimmed again so that a space may stand before the letter: "12.5 W" gives -12.5.
            text = trimmed(text.substr(0, text.size() - 1));
            // A letter gives the side; a sign as well would say it twice.
            if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
        }
    }
    // from_chars takes a leading minus but no plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    const std::string_view number = text.starts_with('-') ? text.substr(1) : text;
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : number.substr(point + 1);
    auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Checked by hand because from_chars would also accept words such as inf and nan. "5." and
    // ".5" pass, a lone point does not, and a second point fails as a non-digit in the fraction.
    if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return sign * value;
}

RegionReading regionFromTexts(std::string_view west, std::string_view east, std::string_view south,
                              std::string_view north, const GridShape& grid) {
    const std::array<std::string_view, 4> texts{west, east, south, north};
    constexpr std::array<const char*, 4> edges{"west", "east", "south", "north"};
    std::array<double, 4> values{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The last two texts are the latitudes. The first edge that cannot be read ends the
        // reading and is named in the message.
        const auto value = degreesFromText(texts[i], i >= 2);
        if (!value)
            return {std::nullopt, std::string("its ") + edges[i] + " edge \"" + std::string(trimmed(texts[i])) +
                                      "\" is not a number of degrees"};
        values[i] = *value;
    }
    const GeoRegion region{values[0], values[1], values[2], values[3]};
    if (std::optional<std::string> fault = regionFault(region, grid)) return {std::nullopt, std::move(*fault)};
    return {region, {}};
}

RegionReading regionFromText(std::string_view text, const GridShape& grid) {
    std::vector<std::string_view> parts;
    // Empty pieces are kept, so "0/10//5" has four parts and fails on its south edge, while a
    // slash at the end makes a fifth part.
    for (std::size_t start = 0;;) {
        const std::size_t slash = text.find('/', start);
        parts.push_back(text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (parts.size() != 4)
        return {std::nullopt, "\"" + std::string(text) + "\" is not four edges, west/east/south/north"};
    return regionFromTexts(parts[0], parts[1], parts[2], parts[3], grid);
}

}  // namespace quorvel
