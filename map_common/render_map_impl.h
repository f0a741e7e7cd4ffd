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
    : settings_(settings), surface_(surface) {}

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
    pass_.reset();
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

// The rows go down the picture one after the other, each shown as soon as it is
// coloured, with the window's events handled between them.
template <class Surface>
void BasicMapRenderer<Surface>::drawPass() {
    surface_.SetMenuEnabled(MapCommand::DrawMap, commandEnabled(RunStage::Drawing, MapCommand::DrawMap));
    surface_.UsePixelScale();
    pass_ = std::make_unique<MapPass>(settings_);
    pass_->prepare();
    MapPass::Worker worker(*pass_);
    const int rows = pass_->rowCount();
    for (int y = 0; y < rows; ++y) {
        const MapPass::RowColours row = pass_->colourRow(worker, y);
        surface_.SetBusyPointer(true);
        plotRow(y, row);
        surface_.ProcessPendingEvents();
        surface_.ShowProgress(pass_->captionAfter(y + 1));
    }

    pass_->close();
    surface_.SetBusyPointer(false);
    for (MapCommand command : MapCommands) surface_.SetMenuEnabled(command, commandEnabled(RunStage::Drawn, command));
}

template <class Surface>
void BasicMapRenderer<Surface>::plotRow(int y, const MapPass::RowColours& row) {
    const float py = static_cast<float>(static_cast<std::int16_t>(y));
    for (std::size_t x = 0; x < row.coloured; ++x) surface_.PlotPoint(static_cast<float>(x), py, row.colours[x]);
    // A scheme's table stands in for the colour routine: the pen is left as the routine
    // would have left it after the last sample drawn. A file's table has no pen.
    const auto cells = row.cells;
    const auto drawn = std::find_if(std::make_reverse_iterator(cells.begin() + static_cast<std::ptrdiff_t>(row.coloured)),
                                    cells.rend(), [](std::int16_t cell) { return cell != OutsideWorld; });
    if (drawn != cells.rend() && !settings_.TableColours)
        ElevationColour(settings_, settings_.ColourScheme, heightIn(row.values[static_cast<std::size_t>(*drawn)], row.layout));
    if (row.coloured < cells.size()) throw overflowError();
}

}  // namespace quorvel
