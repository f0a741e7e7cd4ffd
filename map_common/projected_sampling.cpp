#include "projected_sampling.h"

#include "map_sampling.h"

namespace quorvel {

std::optional<SampleReading> readProjectedSampleAt(const MapSettings& drawn, const ProjectedSampling& sampling,
                                                   int x, int y) {
    const auto sample = sampling.sampleAt(x, y);
    if (!sample) return std::nullopt;
    // The one sample as a map of one pixel, so that it is read, and its place given,
    // exactly as a pixel of the file-order map is.
    const MapSampling one{{{static_cast<float>(sample->record), sample->record}}, {sample->cell}};
    return readSampleAt(drawn, one, 0, 0);
}

}  // namespace quorvel
