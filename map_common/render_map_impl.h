#pragma once

// The drawing pass's definitions, for a renderer of a surface type of its own: include
// this and name BasicMapRenderer<YourFinalSurface>. render_map.cpp makes the one for
// MapSurface.

#include "colour_table_file.h"
#include "elevation_colour.h"
#include "error.h"
#include "map_sampling.h"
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
    sampling_.rows = sampledRows(settings_);
    file_.open(settings_.ElevationPath, recordLengthFor(settings_.FileLayout));
    buffers_->wide.fill(0);
    buffers_->dat.fill(0);
    table_.reset();
    if (settings_.TableColours)
        table_ = std::make_unique<ColourTable>(*settings_.TableColours, settings_.FileLayout);
    else if (isColourScheme(settings_.ColourScheme))
        table_ = std::make_unique<ColourTable>(settings_.ColourScheme, settings_.FileLayout);
    // Every row samples the same cells, so they are worked out once a pass.
    sampling_.cells = sampledCells(settings_);

    std::int16_t y = 0;
    for (const SampledRow& row : sampling_.rows) {
        drawRow(row.record, y);
        surface_.ProcessPendingEvents();
        surface_.ShowProgress(progressCaption(row.position));
        ++y;
    }

    file_.close();
    surface_.SetBusyPointer(false);
    for (MapCommand command : MapCommands) surface_.SetMenuEnabled(command, commandEnabled(RunStage::Drawn, command));
}

template <class Surface>
void BasicMapRenderer<Surface>::drawRow(int record, std::int16_t y) {
    const std::int16_t layout = settings_.FileLayout;
    readRow(file_, layout, record, *buffers_);
    surface_.SetBusyPointer(true);

    const std::int16_t* row = layout == DatRowLayout ? buffers_->dat.data() : buffers_->wide.data();
    const float py = y;
    std::int16_t x = 0;
    int lastCell = -1;
    // A scheme's table stands in for the colour routine; leave the pen as the routine
    // would have left it after the last sample drawn. A file's table has no pen.
    auto leavePen = [&] {
        if (lastCell >= 0 && !settings_.TableColours)
            ElevationColour(settings_, settings_.ColourScheme, heightAt(*buffers_, layout, lastCell));
    };
    for (const std::int16_t cell : sampling_.cells) {
        std::uint32_t colour;
        if (table_) {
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
