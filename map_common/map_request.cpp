/*
 * Turns menu choices into the settings a drawing reads. The sample step is ColumnLimit divided by
 * MapWidth, so the elevation file and the size entry must both be applied before it is computed.
 */
#include "map_request.h"

#include "elevation_file.h"

namespace quorvel {

void chooseMapWidth(MapSettings& settings, std::int16_t sizeEntry) {
    // A negative entry becomes a huge index, so at() throws std::out_of_range for it as for one
    // past the end.
    settings.MapWidth = MapSizes.at(static_cast<std::size_t>(sizeEntry)).width;
}

void chooseSampleStep(MapSettings& settings) {
    // For example, 4320 cells over 640 pixels give 6.75.
    settings.SampleStep = sampleStepFor(settings.ColumnLimit, settings.MapWidth);
}

MapSettings settingsFor(const MapRequest& request) {
    MapSettings settings;
    const auto choice = chooseElevationFile({request.elevationFile.filename().string()});
    applyElevationFile(settings, *choice, request.elevationFile.parent_path());
    chooseMapWidth(settings, request.sizeEntry);
    chooseSampleStep(settings);
    settings.MeridianMode = request.meridianMode;
    settings.ColourScheme = request.colourScheme;
    settings.ShadedRelief = request.shadedRelief;
    return settings;
}

std::int16_t sizeEntryOfWidth(std::int16_t width) {
    for (std::size_t i = 0; i < MapSizes.size(); ++i)
        if (MapSizes[i].width == width) return static_cast<std::int16_t>(i);
    return -1;
}

}  // namespace quorvel
