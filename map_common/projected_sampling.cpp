#include "projected_sampling.h"

#include "map_sampling.h"

namespace quorvel {

ProjectedRowNeighbours projectedRowNeighbours(const ProjectedSampling& sampling, int y,
                                              std::span<const std::int16_t> cells) {
    const std::vector<ProjectedRow>& rows = sampling.rows();
    const int height = static_cast<int>(rows.size());
    auto inWorld = [&](int r) { return r >= 0 && r < height && rows[static_cast<std::size_t>(r)].record > 0; };
    const int above = inWorld(y - 1) ? y - 1 : y, below = inWorld(y + 1) ? y + 1 : y;
    const ProjectedRow& row = rows[static_cast<std::size_t>(y)];
    const double span =
        (rows[static_cast<std::size_t>(above)].latitude - rows[static_cast<std::size_t>(below)].latitude) *
        sampling.grid().cellsPerDegree;
    return {above,
            below,
            static_cast<float>(span),
            static_cast<float>(sampling.cellStepAt(y)),
            static_cast<float>(row.latitude),
            cells.subspan(static_cast<std::size_t>(row.first), static_cast<std::size_t>(row.last - row.first + 1))};
}

std::optional<SampleReading> readProjectedSampleAt(const MapSettings& drawn, const ProjectedSampling& sampling,
                                                   int x, int y) {
    const auto sample = sampling.sampleAt(x, y);
    if (!sample) return std::nullopt;
    // A grid read through a library drew from one of its levels: the reading is the full
    // resolution's cell at the sample's place.
    if (drawn.Source) {
        const GridShape& level = sampling.grid();
        return readCellAt(drawn, level.firstLongitude + sample->cell / level.cellsPerDegree,
                          level.firstLatitude - (sample->record - 1) / level.cellsPerDegree);
    }
    // The one sample as a map of one pixel, so that it is read, and its place given,
    // exactly as a pixel of the file-order map is.
    const MapSampling one{{{static_cast<float>(sample->record), sample->record}}, {sample->cell}};
    return readSampleAt(drawn, one, 0, 0);
}

}  // namespace quorvel
