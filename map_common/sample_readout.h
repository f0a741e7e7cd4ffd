#pragma once

#include "map_sampling.h"
#include "map_settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// The sample that coloured one pixel of a drawn map: where it lies, in whole
// arc-minutes, and its height in metres as stored.
struct SampleReading {
    int latitudeMinutes;
    int longitudeMinutes;
    std::int16_t height;
};

// Reads the sample behind pixel (x, y) of the map drawn with these settings and this
// sampling from the settings' elevation file: the one record, opened and closed again.
// Nothing for a pixel the drawing did not plot, or when the file cannot be read.
std::optional<SampleReading> readSampleAt(const MapSettings& drawn, const MapSampling& sampling, int x, int y);

// The full-resolution cell of the settings' grid nearest to a place, read from its file
// or its library: what a map drawn from a coarser level of the grid reads out. Nothing
// beyond the grid, for a cell without data, or when the grid cannot be read.
std::optional<SampleReading> readCellAt(const MapSettings& drawn, double longitude, double latitude);

// "41°15′ N  2°05′ E   1204 m", in UTF-8; "0°00′  180°00′   -4210 m" on the equator
// and the 180 degree meridian.
std::string readingText(const SampleReading& reading);

}  // namespace quorvel
