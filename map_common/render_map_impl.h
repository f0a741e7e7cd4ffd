#pragma once

// The drawing pass's definitions, for a renderer of a surface type of its own: include
// this and name BasicMapRenderer<YourFinalSurface>. render_map.cpp makes the one for
// MapSurface.

#include "elevation_colour.h"
#include "error.h"
#include "map_row_colours.h"
#include "map_sampling.h"
#include "render_map.h"

#include <algorithm>
#include <iterator>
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
    table_ = isColourScheme(settings_.ColourScheme)
                 ? std::make_unique<ColourTable>(settings_.ColourScheme, settings_.FileLayout)
                 : std::make_unique<ColourTable>(colourValue({settings_.PenRed, settings_.PenGreen, settings_.PenBlue}));
    // Every row samples the same cells, so they are worked out once a pass.
    sampling_.cells = sampledCells(settings_);
    colours_.resize(sampling_.cells.size());

    std::int16_t y = 0;
    for (const SampledRow& row : sampling_.rows) {
        readRow(file_, settings_.FileLayout, row.record, *buffers_);
        surface_.SetBusyPointer(true);
        drawRow(*buffers_, y, nullptr);
        surface_.ProcessPendingEvents();
        surface_.ShowProgress(progressCaption(row.position));
        ++y;
    }

    file_.close();
    surface_.SetBusyPointer(false);
    for (MapCommand command : MapCommands) surface_.SetMenuEnabled(command, commandEnabled(RunStage::Drawn, command));
}

template <class Surface>
void BasicMapRenderer<Surface>::drawRow(const RowBuffers& record, std::int16_t y, const RowRelief* relief) {
    const std::int16_t layout = settings_.FileLayout;
    const std::span<const std::int16_t> values =
        layout == DatRowLayout ? std::span<const std::int16_t>(record.dat) : std::span<const std::int16_t>(record.wide);
    const std::span<const std::int16_t> cells = sampling_.cells;
    const std::size_t coloured = colourMapRow(*table_, values, cells, colours_, relief);

    const float py = y;
    for (std::size_t x = 0; x < coloured; ++x) surface_.PlotPoint(static_cast<float>(x), py, colours_[x]);
    // The table stands in for the colour routine: the pen is left as the routine would
    // have left it after the last sample drawn.
    const auto drawn = std::find_if(std::make_reverse_iterator(cells.begin() + static_cast<std::ptrdiff_t>(coloured)),
                                    cells.rend(), [](std::int16_t cell) { return cell != OutsideWorld; });
    if (drawn != cells.rend()) ElevationColour(settings_, settings_.ColourScheme, heightAt(record, layout, *drawn));
    if (coloured < cells.size()) throw overflowError();
}

}  // namespace quorvel
