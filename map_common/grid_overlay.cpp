#include "grid_overlay.h"

#include "map_choices.h"
#include "projection_functions.h"

#include <cmath>

namespace quorvel {

namespace {

void horizontalLines(MapSurface& surface, std::int16_t width, std::int16_t extent, float d,
                     float p) {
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

void layGrid(MapSettings& settings, MapSurface& surface, std::int16_t index, const MapProjection& drawn) {
    if (classicMeridianMode(drawn)) return layGrid(settings, surface, index);
    if (index < 0 || static_cast<std::size_t>(index) >= GridSpacings.size()) return;
    surface.UsePixelScale();
    settings.GridDivisions = GridSpacings[static_cast<std::size_t>(index)].divisions;
    const int spacing = 360 / settings.GridDivisions;
    for (const GraticuleDot& dot :
         projectionFunctions().worldGraticule(drawn, settings.MapWidth, mapHeightFor(settings), spacing))
        surface.PlotPoint(dot.x, dot.y, dot.colour);
}

}  // namespace quorvel
