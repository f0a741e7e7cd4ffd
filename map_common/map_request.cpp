/*
 * Builds a map's settings by applying a request's choices one after another to a single
 * MapSettings, so that a later choice overwrites what an earlier one set. The sample step is
 * derived from the column limit and the map width, so it is worked out again whenever the width
 * changes. The meridian entry and the centre longitude write the same two fields, which makes
 * their order matter.
 */
#include "map_request.h"

#include "elevation_file.h"
#include "folder_listing.h"

namespace quorvel {

void chooseMapWidth(MapSettings& settings, std::int16_t sizeEntry) {
    // A negative entry becomes a huge index in the cast, so at throws for it as for one past the
    // end.
    settings.MapWidth = MapSizes.at(static_cast<std::size_t>(sizeEntry)).width;
}

void chooseSampleStep(MapSettings& settings) {
    settings.SampleStep = sampleStepFor(settings.ColumnLimit, settings.MapWidth);
}

MapSettings settingsFor(const MapRequest& request) {
    MapSettings settings;
    const auto choice = chooseElevationFile({request.elevationFile.filename().string()});
    applyElevationFile(settings, *choice, request.elevationFile.parent_path());
    if (request.source) applyGridSource(settings, request.source);
    chooseMapWidth(settings, request.sizeEntry);
    chooseSampleStep(settings);
    chooseCentreMeridian(settings, request.meridianMode);
    // Comes after the meridian entry, so that a longitude given as a number wins.
    if (request.centreLongitude) chooseCentreLongitude(settings, *request.centreLongitude);
    settings.Projection = request.projection;
    if (request.centreLatitude) settings.CentreLatitude = *request.centreLatitude == 0.0 ? 0.0 : *request.centreLatitude;
    settings.ColourScheme = request.colourScheme;
    settings.ShadedRelief = request.shadedRelief;
    settings.Region = request.region;
    // Replaces the size entry's width; the step worked out from that width would no longer fit the
    // picture.
    if (request.width) {
        settings.MapWidth = static_cast<std::int16_t>(*request.width);
        chooseSampleStep(settings);
    }
    settings.MapHeight = request.height;
    // A plate carree world of a height of its own is sampled as the region of the whole world.
    if (request.height && !settings.Region && !isProjectedMap(settings))
        settings.Region = gridRegionOf(settings.Grid, settings.CentreLongitude);
    return settings;
}

void applyGridSource(MapSettings& settings, std::shared_ptr<const GridSource> source) {
    settings.ElevationPath = source->path();
    settings.ElevationFile = toLowerAscii(source->path().filename().string());
    settings.Grid = source->levels().front();
    settings.FileLayout = WideRowLayout;
    // Must come last: the lines above still read through source, which the move leaves empty.
    settings.Source = std::move(source);
}

void chooseCentreMeridian(MapSettings& settings, std::int16_t entry) {
    settings.MeridianMode = entry;
    // An entry outside the list is still stored, but the centre stays as it was.
    if (entry >= 0 && static_cast<std::size_t>(entry) < CentreMeridians.size())
        settings.CentreLongitude = CentreMeridians[static_cast<std::size_t>(entry)].centre;
}

void chooseCentreLongitude(MapSettings& settings, double centre) {
    // -180 is the meridian of 180, and -0 that of 0: each is held as the other, so that
    // it draws that map and writes that coordinate system, and no -0 is shown or written.
    settings.CentreLongitude = centre == -180.0 ? 180.0 : centre == 0.0 ? 0.0 : centre;
    for (std::size_t i = 0; i < CentreMeridians.size(); ++i)
        if (CentreMeridians[i].centre == settings.CentreLongitude) settings.MeridianMode = static_cast<std::int16_t>(i);
}

std::int16_t sizeEntryOfWidth(std::int16_t width) {
    for (std::size_t i = 0; i < MapSizes.size(); ++i)
        if (MapSizes[i].width == width) return static_cast<std::int16_t>(i);
    return -1;
}

}  // namespace quorvel
