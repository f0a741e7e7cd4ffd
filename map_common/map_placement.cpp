/*
 * Derives a picture's geographic placement from the samples the drawing pass takes, so the edges
 * follow the same rounding and centre meridian.
 */
#include "map_placement.h"

#include "grid_geometry.h"
#include "map_sampling.h"

namespace quorvel {

std::array<double, 6> geoTransformFor(const MapSettings& settings) {
    const MapSampling sampling = samplingFor(settings);
    // A step of 6.75 cells gives pixels of 0.5625 degrees.
    const double pixel = static_cast<double>(settings.SampleStep) / CellsPerDegree;
    const double firstLongitude = longitudeMinutesOfCell(sampling.cells.front(), settings.FileLayout) / 60.0;
    const double firstLatitude = latitudeMinutesOfRecord(sampling.rows.front().record) / 60.0;
    return {firstLongitude - pixel / 2, pixel, 0.0, firstLatitude + pixel / 2, 0.0, -pixel};
}

}  // namespace quorvel
