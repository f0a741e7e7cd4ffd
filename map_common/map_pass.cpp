#include "map_pass.h"

#include "elevation_colour.h"
#include "map_request.h"
#include "map_row_colours.h"
#include "projection_functions.h"
#include "render_map.h"

#include <algorithm>

namespace quorvel {

MapPass::MapPass(const MapSettings& settings)
    : settings_(settings),
      width_(settings.MapWidth),
      height_(mapHeightFor(settings)),
      projected_(isProjectedMap(settings)) {}

MapPass::~MapPass() = default;

void MapPass::prepare() {
    checkSampleStep(settings_);
    // PROJ loads here, on the thread that prepares the pass: a library loaded on another
    // leaves this one's record of thread-local storage for the sanitizers' leak check to
    // trip over.
    if (projected_)
        projectedSampling_ = projectionFunctions().sampleWorld(projectionOf(settings_), width_, height_, settings_.Grid);
    else
        sampling_.rows = sampledRows(settings_);
    openElevationFile(file_, settings_);
    table_ = mapColourTable(settings_);
    // Every row of a plain map samples the same cells, so they are worked out once.
    if (!projected_) sampling_.cells = sampledCells(settings_);
    // The run is the world once round: the picture's width, the sample past its edge
    // left out.
    run_ = std::min(static_cast<std::size_t>(std::max(width_, 0)), sampling_.cells.size());
}

int MapPass::rowCount() const noexcept {
    return projected_ ? static_cast<int>(projectedSampling_.rows().size()) : static_cast<int>(sampling_.rows.size());
}

MapPass::Worker::Worker(const MapPass& pass) {
    const std::size_t samples = pass.projected_ ? static_cast<std::size_t>(std::max(pass.width_, 0)) : pass.sampling_.cells.size();
    colours_.resize(samples);
    if (pass.projected_) cells_.resize(samples);
    if (pass.settings_.ShadedRelief) shading_.emplace(pass.settings_.SampleStep);
    for (Held& h : held_) h.record.values.assign(static_cast<std::size_t>(pass.settings_.Grid.recordValues), 0);
}

const RowBuffer& MapPass::read(Worker& worker, std::size_t row, int record, bool withHeights) const {
    Worker::Held& h = worker.slot(row);
    if (h.row == row) return h.record;
    h.row = static_cast<std::size_t>(-1);
    readRow(file_, settings_.Grid, record, h.record);
    if (withHeights) {
        h.heights.resize(run_);
        heightsAtCells(h.record, settings_.FileLayout, sampling_.cells, h.heights);
    }
    h.row = row;
    return h.record;
}

MapPass::RowColours MapPass::colourRow(Worker& worker, int y) const {
    return projected_ ? colourProjected(worker, y) : colourSampled(worker, static_cast<std::size_t>(y));
}

// With the relief shaded, a row needs the heights of the rows above and below: read in
// the order above, the row, below, so that a pass down the picture reads each record
// once, one row ahead of the row it colours.
MapPass::RowColours MapPass::colourSampled(Worker& worker, std::size_t row) const {
    const bool shaded = worker.shading_.has_value();
    const auto recordOf = [&](std::size_t i) { return sampling_.rows[i].record; };
    std::optional<RowRelief> relief;
    const RowBuffer* record;
    if (shaded) {
        const PassRowNeighbours around = passRowNeighbours(settings_.Grid, sampling_.rows, row);
        read(worker, around.above, recordOf(around.above), true);
        record = &read(worker, row, recordOf(row), true);
        read(worker, around.below, recordOf(around.below), true);
        relief.emplace(RowRelief{*worker.shading_,
                                 {worker.slot(around.above).heights, worker.slot(row).heights,
                                  worker.slot(around.below).heights, around.recordSpan, settings_.SampleStep,
                                  around.latitude, metresPerCellOf(settings_.Grid)}});
    } else {
        record = &read(worker, row, recordOf(row), false);
    }
    const std::size_t coloured =
        colourMapRow(*table_, record->values, sampling_.cells, worker.colours_, relief ? &*relief : nullptr);
    return {worker.colours_, sampling_.cells, record, coloured};
}

// A projected row takes its cells from its own latitude; the records of the rows above
// and below are the picture rows next to it, at the world's top and bottom edge the row
// itself. A row wholly beyond the world reads none.
MapPass::RowColours MapPass::colourProjected(Worker& worker, int y) const {
    const std::vector<ProjectedRow>& rows = projectedSampling_.rows();
    const ProjectedRow& row = rows[static_cast<std::size_t>(y)];
    const auto readPicture = [&](int at) -> const RowBuffer& {
        return read(worker, static_cast<std::size_t>(at), rows[static_cast<std::size_t>(at)].record, false);
    };
    projectedSampling_.fillRowCells(y, worker.cells_);
    std::optional<RowRelief> relief;
    const RowBuffer* record = &worker.held_[0].record;
    if (row.record > 0) {
        if (worker.shading_) {
            const ProjectedRowNeighbours around = projectedRowNeighbours(projectedSampling_, y, worker.cells_);
            const RowBuffer* records[3] = {&readPicture(around.above), &readPicture(y), &readPicture(around.below)};
            record = records[1];
            for (std::size_t k = 0; k < 3; ++k) {
                worker.heights_[k].resize(around.run.size());
                heightsAtCells(*records[k], settings_.FileLayout, around.run, worker.heights_[k]);
            }
            relief.emplace(RowRelief{*worker.shading_,
                                     {worker.heights_[0], worker.heights_[1], worker.heights_[2], around.recordSpan,
                                      around.cellStep, around.latitude, metresPerCellOf(settings_.Grid)}});
        } else {
            record = &readPicture(y);
        }
    }
    const std::size_t coloured =
        colourMapRow(*table_, record->values, worker.cells_, worker.colours_, relief ? &*relief : nullptr);
    return {worker.colours_, worker.cells_, record, coloured};
}

std::string MapPass::captionAfter(int rowsDone) const {
    if (projected_) {
        const int height = static_cast<int>(projectedSampling_.rows().size());
        return projectedProgressCaption(std::clamp(rowsDone, 1, height) - 1, height);
    }
    const auto done = std::clamp(static_cast<std::size_t>(std::max(rowsDone, 1)), std::size_t{1}, sampling_.rows.size());
    return progressCaption(sampling_.rows[done - 1].position, settings_.Grid);
}

}  // namespace quorvel
