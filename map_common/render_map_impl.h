#pragma once

// The drawing pass's definitions, for a renderer of a surface type of its own: include
// this and name BasicMapRenderer<YourFinalSurface>. render_map.cpp makes the one for
// MapSurface.

#include "colour_table_file.h"
#include "elevation_colour.h"
#include "error.h"
#include "map_request.h"
#include "map_row_colours.h"
#include "map_sampling.h"
#include "projection_functions.h"
#include "relief_shading.h"
#include "render_map.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

namespace quorvel {

// A pass that fails leaves the commands as the drawing set them.
static_assert([] {
    for (MapCommand command : MapCommands)
        if (commandEnabled(RunStage::Failed, command) != commandEnabled(RunStage::Drawing, command)) return false;
    return true;
}());

template <class Surface>
BasicMapRenderer<Surface>::BasicMapRenderer(MapSettings& settings, Surface& surface)
    : settings_(settings), surface_(surface), held_(std::make_unique<std::array<HeldRow, 3>>()) {}

template <class Surface>
BasicMapRenderer<Surface>::~BasicMapRenderer() = default;

template <class Surface>
void BasicMapRenderer<Surface>::drawMap() {
    // The pass disables Display Map itself, once it starts.
    for (MapCommand command : MapCommands)
        if (command != MapCommand::DrawMap) surface_.SetMenuEnabled(command, commandEnabled(RunStage::Drawing, command));
    RenderMap();
}

template <class Surface>
void BasicMapRenderer<Surface>::RenderMap() {
    file_.close();
    completed_ = false;
    try {
        drawPass();
        completed_ = true;
    } catch (const std::exception& e) {
        // The file stays open, the pointer busy and the commands as the drawing left
        // them: the window shows what stopped the pass and nothing more is drawn in
        // this run.
        surface_.ShowErrorMessage(e.what());
    }
}

template <class Surface>
void BasicMapRenderer<Surface>::drawPass() {
    surface_.SetMenuEnabled(MapCommand::DrawMap, commandEnabled(RunStage::Drawing, MapCommand::DrawMap));
    surface_.UsePixelScale();
    checkSampleStep(settings_);
    projected_ = isProjectedMap(settings_);
    if (projected_)
        projectedSampling_ = projectionFunctions().sampleWorld(projectionOf(settings_), settings_.MapWidth,
                                                               mapHeightFor(settings_), settings_.Grid);
    else
        sampling_.rows = sampledRows(settings_);
    openElevationFile(file_, settings_);
    for (HeldRow& held : *held_) held.record.values.assign(static_cast<std::size_t>(settings_.Grid.recordValues), 0);
    table_.reset();
    table_ = mapColourTable(settings_);
    if (projected_) {
        rowCells_.resize(static_cast<std::size_t>(std::max<std::int16_t>(settings_.MapWidth, 0)));
        colours_.resize(rowCells_.size());
        if (settings_.ShadedRelief)
            drawShadedProjectedRows();
        else
            drawProjectedRows();
    } else {
        // Every row samples the same cells, so they are worked out once a pass.
        sampling_.cells = sampledCells(settings_);
        colours_.resize(sampling_.cells.size());
        if (settings_.ShadedRelief)
            drawShadedRows();
        else
            drawRows();
    }

    file_.close();
    surface_.SetBusyPointer(false);
    for (MapCommand command : MapCommands) surface_.SetMenuEnabled(command, commandEnabled(RunStage::Drawn, command));
}

template <class Surface>
void BasicMapRenderer<Surface>::drawRows() {
    RowBuffer& record = (*held_)[0].record;
    std::int16_t y = 0;
    for (const SampledRow& row : sampling_.rows) {
        readRow(file_, settings_.Grid, row.record, record);
        surface_.SetBusyPointer(true);
        drawRow(record, y, sampling_.cells, nullptr);
        surface_.ProcessPendingEvents();
        surface_.ShowProgress(progressCaption(row.position, settings_.Grid));
        ++y;
    }
}

template <class Surface>
void BasicMapRenderer<Surface>::drawShadedRows() {
    const std::int16_t layout = settings_.FileLayout;
    const std::vector<SampledRow>& rows = sampling_.rows;
    // The run is the world once round: the picture's width, the sample past its edge
    // left out.
    const std::size_t run =
        std::min(static_cast<std::size_t>(std::max<std::int16_t>(settings_.MapWidth, 0)), sampling_.cells.size());
    auto slot = [&](std::size_t i) -> HeldRow& { return (*held_)[i % held_->size()]; };
    auto read = [&](std::size_t i) {
        HeldRow& held = slot(i);
        readRow(file_, settings_.Grid, rows[i].record, held.record);
        held.heights.resize(run);
        heightsAtCells(held.record, layout, sampling_.cells, held.heights);
    };

    ReliefShading shading(settings_.SampleStep);
    read(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + 1 < rows.size()) read(i + 1);
        surface_.SetBusyPointer(true);
        const PassRowNeighbours around = passRowNeighbours(settings_.Grid, rows, i);
        const RowRelief relief{shading,
                               {slot(around.above).heights, slot(i).heights, slot(around.below).heights,
                                around.recordSpan, settings_.SampleStep, around.latitude, metresPerCellOf(settings_.Grid)}};
        drawRow(slot(i).record, static_cast<std::int16_t>(i), sampling_.cells, &relief);
        surface_.ProcessPendingEvents();
        surface_.ShowProgress(progressCaption(rows[i].position, settings_.Grid));
    }
}

// A row reads its one record, and the records go down the file as the rows go down the
// picture; a row wholly beyond the world reads none.
template <class Surface>
void BasicMapRenderer<Surface>::drawProjectedRows() {
    RowBuffer& record = (*held_)[0].record;
    const int height = static_cast<int>(projectedSampling_.rows().size());
    for (int y = 0; y < height; ++y) {
        const int n = projectedSampling_.rows()[static_cast<std::size_t>(y)].record;
        if (n > 0) readRow(file_, settings_.Grid, n, record);
        surface_.SetBusyPointer(true);
        projectedSampling_.fillRowCells(y, rowCells_);
        drawRow(record, static_cast<std::int16_t>(y), rowCells_, nullptr);
        surface_.ProcessPendingEvents();
        surface_.ShowProgress(projectedProgressCaption(y, height));
    }
}

// The rows around a row as projectedRowNeighbours gives them; the records are read one
// row ahead, each once, in order.
template <class Surface>
void BasicMapRenderer<Surface>::drawShadedProjectedRows() {
    const std::int16_t layout = settings_.FileLayout;
    const std::vector<ProjectedRow>& rows = projectedSampling_.rows();
    const int height = static_cast<int>(rows.size());
    auto inWorld = [&](int y) { return y >= 0 && y < height && rows[static_cast<std::size_t>(y)].record > 0; };
    auto slot = [&](int y) -> RowBuffer& { return (*held_)[static_cast<std::size_t>(y) % held_->size()].record; };
    auto read = [&](int y) {
        if (inWorld(y)) readRow(file_, settings_.Grid, rows[static_cast<std::size_t>(y)].record, slot(y));
    };

    ReliefShading shading(settings_.SampleStep);
    read(0);
    for (int y = 0; y < height; ++y) {
        read(y + 1);
        surface_.SetBusyPointer(true);
        projectedSampling_.fillRowCells(y, rowCells_);
        const ProjectedRow& row = rows[static_cast<std::size_t>(y)];
        std::optional<RowRelief> relief;
        if (row.record > 0) {
            const ProjectedRowNeighbours around = projectedRowNeighbours(projectedSampling_, y, rowCells_);
            for (int k = 0; k < 3; ++k) {
                reliefHeights_[static_cast<std::size_t>(k)].resize(around.run.size());
                heightsAtCells(slot(k == 0 ? around.above : k == 1 ? y : around.below), layout, around.run,
                               reliefHeights_[static_cast<std::size_t>(k)]);
            }
            relief.emplace(RowRelief{shading,
                                     {reliefHeights_[0], reliefHeights_[1], reliefHeights_[2], around.recordSpan,
                                      around.cellStep, around.latitude, metresPerCellOf(settings_.Grid)}});
        }
        drawRow(slot(y), static_cast<std::int16_t>(y), rowCells_, relief ? &*relief : nullptr);
        surface_.ProcessPendingEvents();
        surface_.ShowProgress(projectedProgressCaption(y, height));
    }
}

template <class Surface>
void BasicMapRenderer<Surface>::drawRow(const RowBuffer& record, std::int16_t y, std::span<const std::int16_t> cells,
                                        const RowRelief* relief) {
    const std::int16_t layout = settings_.FileLayout;
    const std::size_t coloured = colourMapRow(*table_, record.values, cells, colours_, relief);

    const float py = y;
    for (std::size_t x = 0; x < coloured; ++x) surface_.PlotPoint(static_cast<float>(x), py, colours_[x]);
    // A scheme's table stands in for the colour routine: the pen is left as the routine
    // would have left it after the last sample drawn. A file's table has no pen.
    const auto drawn = std::find_if(std::make_reverse_iterator(cells.begin() + static_cast<std::ptrdiff_t>(coloured)),
                                    cells.rend(), [](std::int16_t cell) { return cell != OutsideWorld; });
    if (drawn != cells.rend() && !settings_.TableColours)
        ElevationColour(settings_, settings_.ColourScheme, heightAt(record, layout, *drawn));
    if (coloured < cells.size()) throw overflowError();
}

}  // namespace quorvel
