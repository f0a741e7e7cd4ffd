#include "map_placement.h"

#include "map_request.h"
#include "map_sampling.h"

namespace quorvel {

std::array<double, 6> geoTransformFor(const MapSettings& settings) {
    // A region's pixels are spread evenly in longitude and latitude over it.
    if (const auto region = mapRegionOf(settings)) {
        const int height = mapHeightFor(settings);
        return {region->west, region->longitudeSpan() / settings.MapWidth, 0.0, region->north, 0.0,
                -region->latitudeSpan() / height};
    }
    const MapSampling sampling = samplingFor(settings);
    const double pixel = static_cast<double>(settings.SampleStep) / settings.Grid.cellsPerDegree;
    // The first sample is given within half a turn of the map's west edge, half a turn
    // west of its centre: a map centred on 0 runs from 180W, one centred on 180 from 0,
    // whichever longitude the file's rows start from.
    const int west = static_cast<int>(settings.CentreLongitude * 60) - HalfTurnMinutes;
    int firstMinutes = longitudeMinutesOfCell(settings.Grid, sampling.cells.front());
    if (firstMinutes >= west + HalfTurnMinutes) firstMinutes -= 2 * HalfTurnMinutes;
    if (firstMinutes < west - HalfTurnMinutes) firstMinutes += 2 * HalfTurnMinutes;
    const double firstLongitude = firstMinutes / 60.0;
    const double firstLatitude = latitudeMinutesOfRecord(settings.Grid, sampling.rows.front().record) / 60.0;
    return {firstLongitude - pixel / 2, pixel, 0.0, firstLatitude + pixel / 2, 0.0, -pixel};
}

}  // namespace quorvel
