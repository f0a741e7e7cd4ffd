#pragma once

// The drawing pass's definitions, for a renderer of a surface type of its own: include
// this and name BasicMapRenderer<YourFinalSurface>. render_map.cpp makes the one for
// MapSurface.

#include "elevation_colour.h"
#include "error.h"
#include "image_surface.h"
#include "map_request.h"
#include "map_sampling.h"
#include "projection_functions.h"
#include "render_map.h"

namespace quorvel {

// A pass that fails leaves the commands as the drawing set them.
static_assert([] {
    for (MapCommand command : MapCommands)
        if (commandEnabled(RunStage::Failed, command) != commandEnabled(RunStage::Drawing, command)) return false;
    return true;
}());

template <class Surface>
BasicMapRenderer<Surface>::BasicMapRenderer(MapSettings& settings, Surface& surface)
    : settings_(settings), surface_(surface), buffers_(std::make_unique<RowBuffers>()) {}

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
                                                               settings_.MapWidth / 2, settings_.FileLayout);
    else
        sampling_.rows = sampledRows(settings_);
    file_.open(settings_.ElevationPath, recordLengthFor(settings_.FileLayout));
    buffers_->wide.fill(0);
    buffers_->dat.fill(0);
    table_.reset();
    if (isColourScheme(settings_.ColourScheme))
        table_ = std::make_unique<ColourTable>(settings_.ColourScheme, settings_.FileLayout);

    if (projected_) {
        drawProjectedPass();
    } else {
        // Every row samples the same cells, so they are worked out once a pass.
        sampling_.cells = sampledCells(settings_);
        std::int16_t y = 0;
        for (const SampledRow& row : sampling_.rows) {
            drawRow(row.record, y, sampling_.cells);
            surface_.ProcessPendingEvents();
            surface_.ShowProgress(progressCaption(row.position));
            ++y;
        }
    }

    file_.close();
    surface_.SetBusyPointer(false);
    for (MapCommand command : MapCommands) surface_.SetMenuEnabled(command, commandEnabled(RunStage::Drawn, command));
}

// Every pixel of the picture, row by row down it, so that nothing of an earlier map
// stays: the pixels beyond the world in the picture's back colour. A row reads its one
// record, and the records go down the file as the rows go down the picture.
template <class Surface>
void BasicMapRenderer<Surface>::drawProjectedPass() {
    const int height = static_cast<int>(projectedSampling_.rows().size());
    rowCells_.resize(static_cast<std::size_t>(settings_.MapWidth));
    for (int y = 0; y < height; ++y) {
        projectedSampling_.fillRowCells(y, rowCells_);
        drawRow(projectedSampling_.rows()[static_cast<std::size_t>(y)].record, static_cast<std::int16_t>(y), rowCells_);
        surface_.ProcessPendingEvents();
        surface_.ShowProgress(projectedProgressCaption(y, height));
    }
}

template <class Surface>
void BasicMapRenderer<Surface>::drawRow(int record, std::int16_t y, const std::vector<std::int16_t>& cells) {
    const std::int16_t layout = settings_.FileLayout;
    // A projected row wholly beyond the world has no record to read.
    if (record > 0) readRow(file_, layout, record, *buffers_);
    surface_.SetBusyPointer(true);

    const std::int16_t* row = layout == DatRowLayout ? buffers_->dat.data() : buffers_->wide.data();
    const float py = y;
    std::int16_t x = 0;
    int lastCell = -1;
    // The table stands in for the colour routine; leave the pen as the routine would
    // have left it after the last sample drawn.
    auto leavePen = [&] {
        if (lastCell >= 0)
            ElevationColour(settings_, settings_.ColourScheme, heightAt(*buffers_, layout, lastCell));
    };
    for (const std::int16_t cell : cells) {
        std::uint32_t colour;
        if (cell == OutsideWorld) {
            colour = PictureBackColour;
        } else if (table_) {
            colour = (*table_)[row[cell]];
            if (colour == ColourTable::OverflowEntry) {
                leavePen();
                throw overflowError();
            }
            lastCell = cell;
        } else {
            ElevationColour(settings_, settings_.ColourScheme, heightAt(*buffers_, layout, cell));
            colour = colourValue({settings_.PenRed, settings_.PenGreen, settings_.PenBlue});
        }
        surface_.PlotPoint(static_cast<float>(x), py, colour);
        ++x;
    }
    if (table_) leavePen();
}

}  // namespace quorvel
