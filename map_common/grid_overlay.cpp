#include "grid_overlay.h"

#include "map_choices.h"
#include "map_request.h"
#include "projection_functions.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

void horizontalLines(MapSurface& surface, std::int16_t width, std::int16_t extent, float d,
                     float p) {
    // The end dots go on the outermost pixels, hence width - 1.
    const float last = static_cast<float>(width - 1);
    for (float y = d; y < extent; y += d) {
        surface.PlotPoint(0.0f, y, GridEndColour);
        for (float x = p; x < width; x += p) surface.PlotPoint(x, y, GridDotColour);
        surface.PlotPoint(last, y, GridEndColour);
    }
}

// The fifth dot of every run falls on a parallel, already plotted; it is skipped.
void verticalLines(MapSurface& surface, std::int16_t width, std::int16_t extent, float d,
                   float p) {
    const float bottom = static_cast<float>(extent - 1);
    for (float x = d; x < width; x += d) {
        surface.PlotPoint(x, 0.0f, GridEndColour);
        std::int16_t counter = 0;
        for (float y = p; y < extent; y += p, ++counter)
            if (counter % 5 != 4) surface.PlotPoint(x, y, GridDotColour);
        surface.PlotPoint(x, bottom, GridEndColour);
    }
}

}  // namespace

void layGrid(MapSettings& settings, MapSurface& surface, std::int16_t index) {
    // An index without an entry leaves both the settings and the surface as they were.
    if (index < 0 || static_cast<std::size_t>(index) >= GridSpacings.size()) return;
    surface.UsePixelScale();
    // Three quarters of the width, not the picture's height of one half: the lines
    // run on below the picture and are dropped there.
    const auto extent = static_cast<std::int16_t>(std::nearbyint(settings.MapWidth * 0.75));
    settings.GridDivisions = GridSpacings[static_cast<std::size_t>(index)].divisions;
    const float d = static_cast<float>(settings.MapWidth) / static_cast<float>(settings.GridDivisions);
    const float p = d / 5.0f;
    horizontalLines(surface, settings.MapWidth, extent, d, p);
    verticalLines(surface, settings.MapWidth, extent, d, p);
}

}  // namespace quorvel

namespace quorvel {

namespace {

// A region's graticule: its parallels and meridians at the multiples of the spacing
// inside it, dotted some six pixels apart at whole fractions of the spacing (fifths and
// their parts; the crossings alone where fifths would lie closer than three pixels), and
// ended at the map's edges by an end dot, as the world's grid is. A point lies in the
// pixel whose area holds it.
void layRegionGrid(const MapSettings& settings, MapSurface& surface, const GeoRegion& region, double degrees) {
    const int width = settings.MapWidth, height = mapHeightFor(settings);
    const double across = region.longitudeSpan(), down = region.latitudeSpan();
    const auto column = [&](double longitude) {
        return static_cast<float>(std::clamp(static_cast<int>(std::floor((longitude - region.west) / across * width)), 0, width - 1));
    };
    const auto row = [&](double latitude) {
        return static_cast<float>(std::clamp(static_cast<int>(std::floor((region.north - latitude) / down * height)), 0, height - 1));
    };
    const double east = region.west + across;
    const double pixelsPerDegree = std::min(width / across, height / down);
    const double linePixels = degrees * pixelsPerDegree;
    const int parts = linePixels / 5.0 < 3.0 ? 1 : 5 * std::max(1, static_cast<int>(linePixels / 30.0));
    const double pitch = degrees / parts;
    // Multiples of the pitch strictly inside (from, to): counted in whole steps, so that
    // every line and dot lies exactly on its multiple.
    const auto steps = [&](double from, double to, double step, auto&& each) {
        for (long k = static_cast<long>(std::floor(from / step)) + 1; static_cast<double>(k) * step < to; ++k)
            each(k, static_cast<double>(k) * step);
    };
    surface.UsePixelScale();
    std::vector<std::pair<float, float>> ends;
    steps(region.south, region.north, degrees, [&](long, double latitude) {
        const float y = row(latitude);
        ends.push_back({0.0f, y});
        ends.push_back({static_cast<float>(width - 1), y});
        steps(region.west, east, pitch, [&](long, double longitude) { surface.PlotPoint(column(longitude), y, GridDotColour); });
    });
    steps(region.west, east, degrees, [&](long, double longitude) {
        const float x = column(longitude);
        ends.push_back({x, 0.0f});
        ends.push_back({x, static_cast<float>(height - 1)});
        // A dot on a parallel is that parallel's already.
        steps(region.south, region.north, pitch, [&](long k, double latitude) {
            if (k % parts != 0) surface.PlotPoint(x, row(latitude), GridDotColour);
        });
    });
    for (const auto& [x, y] : ends) surface.PlotPoint(x, y, GridEndColour);
}

std::optional<std::size_t> entryOfSpacing(double degrees) {
    for (std::size_t i = 0; i < GridSpacings.size(); ++i)
        if (360.0 / GridSpacings[i].divisions == degrees) return i;
    return std::nullopt;
}

}  // namespace

void layGrid(MapSettings& settings, MapSurface& surface, std::int16_t index, const MapProjection& drawn) {
    if (index < 0 || static_cast<std::size_t>(index) >= GridSpacings.size()) return;
    settings.GridDivisions = GridSpacings[static_cast<std::size_t>(index)].divisions;
    const int spacing = 360 / settings.GridDivisions;
    if (const auto region = mapRegionOf(settings)) return layRegionGrid(settings, surface, *region, spacing);
    if (classicMeridianMode(drawn)) return layGrid(settings, surface, index);
    surface.UsePixelScale();
    for (const GraticuleDot& dot :
         projectionFunctions().worldGraticule(drawn, settings.MapWidth, mapHeightFor(settings), spacing))
        surface.PlotPoint(dot.x, dot.y, dot.colour);
}

std::optional<std::string> gridSpacingFault(const MapSettings& settings, double degrees) {
    if (!std::isfinite(degrees) || degrees <= 0) return "a spacing must be a positive number of degrees";
    if (const auto region = mapRegionOf(settings)) {
        if (region->longitudeSpan() / degrees > 1000 || region->latitudeSpan() / degrees > 1000)
            return "it would give the region more than a thousand lines";
        return std::nullopt;
    }
    if (degrees != std::floor(degrees) || 90 % static_cast<int>(degrees) != 0)
        return "a world map's grid takes whole degrees that divide 90";
    return std::nullopt;
}

void layGridEvery(MapSettings& settings, MapSurface& surface, double degrees, const MapProjection& drawn) {
    if (const auto entry = entryOfSpacing(degrees)) return layGrid(settings, surface, static_cast<std::int16_t>(*entry), drawn);
    if (gridSpacingFault(settings, degrees)) return;
    if (const auto region = mapRegionOf(settings)) return layRegionGrid(settings, surface, *region, degrees);
    const int spacing = static_cast<int>(degrees);
    settings.GridDivisions = static_cast<std::int16_t>(360 / spacing);
    surface.UsePixelScale();
    if (classicMeridianMode(drawn)) {
        const auto extent = static_cast<std::int16_t>(std::nearbyint(settings.MapWidth * 0.75));
        const float d = static_cast<float>(settings.MapWidth) / static_cast<float>(settings.GridDivisions);
        horizontalLines(surface, settings.MapWidth, extent, d, d / 5.0f);
        verticalLines(surface, settings.MapWidth, extent, d, d / 5.0f);
        return;
    }
    for (const GraticuleDot& dot :
         projectionFunctions().worldGraticule(drawn, settings.MapWidth, mapHeightFor(settings), spacing))
        surface.PlotPoint(dot.x, dot.y, dot.colour);
}

}  // namespace quorvel
