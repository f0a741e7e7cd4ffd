#pragma once

// The drawing pass's definitions, for a renderer of a surface type of its own: include
// this and name BasicMapRenderer<YourFinalSurface>. render_map.cpp makes the one for
// MapSurface.

#include "elevation_colour.h"
#include "error.h"
#include "render_map.h"
#include "rounding.h"

#include <cmath>

namespace quorvel {

namespace render_detail {

inline constexpr float RowLimit = 2160.0f;

inline int nearestInt(float v) { return static_cast<int>(nearestWhole(v)); }

// Cell of the row buffer for a column position. The half-turn mapping puts the cell
// 2159 (not 2160) at the left edge; every sum is formed in single precision first.
inline int cellIndex(float column, std::int16_t meridianMode) {
    if (meridianMode != 0) return nearestInt(column);
    return column > 2160.0f ? nearestInt(column - 2160.0f) : nearestInt(column + 2159.0f);
}

}  // namespace render_detail

template <class Surface>
BasicMapRenderer<Surface>::BasicMapRenderer(MapSettings& settings, Surface& surface)
    : settings_(settings), surface_(surface), buffers_(std::make_unique<RowBuffers>()) {
    rowCells_.reserve(WideRecordValues + 1);  // a row has at most one sample a cell, and one more
}

template <class Surface>
BasicMapRenderer<Surface>::~BasicMapRenderer() = default;

template <class Surface>
void BasicMapRenderer<Surface>::m_drawmap_Click() {
    surface_.SetMenuEnabled(menu::SaveMap, false);
    surface_.SetMenuEnabled(menu::Scale, false);
    surface_.SetMenuEnabled(menu::Long, false);
    surface_.SetMenuEnabled(menu::Grid, false);
    surface_.SetMenuEnabled(menu::Colours, false);
    RenderMap();
}

template <class Surface>
void BasicMapRenderer<Surface>::RenderMap() {
    file_.close();
    try {
        drawPass();
    } catch (const std::exception& e) {
        // The file stays open, the pointer busy and the menus disabled: the window
        // shows what stopped the pass and nothing more is drawn in this run.
        surface_.ShowErrorMessage(e.what());
    }
}

template <class Surface>
void BasicMapRenderer<Surface>::drawPass() {
    const float rowStep = settings_.SampleStep;
    surface_.SetMenuEnabled(menu::DrawMap, false);
    surface_.UsePixelScale();
    if (!(settings_.SampleStep > 0.0f) || !std::isfinite(settings_.SampleStep))
        throw invalidProcedureCallError();

    float rowPosition = 1.0f;
    std::int16_t y = 0;
    file_.open(settings_.ElevationPath.empty() ? std::filesystem::path(settings_.ElevationFile)
                                               : settings_.ElevationPath,
               recordLengthFor(settings_.FileLayout));
    buffers_->wide.fill(0);
    buffers_->dat.fill(0);
    table_.reset();
    if (isColourScheme(settings_.ColourScheme))
        table_ = std::make_unique<ColourTable>(settings_.ColourScheme, settings_.FileLayout);
    planRow();

    do {
        drawRow(rowPosition, y);
        surface_.ProcessPendingEvents();
        surface_.ShowProgress(progressCaption(rowPosition));
        rowPosition += rowStep;
        ++y;
    } while (rowPosition < render_detail::RowLimit);

    file_.close();
    surface_.SetBusyPointer(false);
    for (std::string_view name : menu::MapCommands) surface_.SetMenuEnabled(name, true);
}

// Every row samples the same cells: its column position starts at 0 and grows by the
// same step, so the single-precision sums and their rounding are worked out once a pass.
template <class Surface>
void BasicMapRenderer<Surface>::planRow() {
    const int cells = settings_.FileLayout == DatRowLayout ? DatRecordValues : WideRecordValues;
    const float limit = settings_.ColumnLimit;
    rowCells_.clear();
    float column = 0.0f;
    do {
        int cell = render_detail::cellIndex(column, settings_.MeridianMode);
        if (cell < 0 || cell >= cells) throw subscriptOutOfRangeError();
        rowCells_.push_back(static_cast<std::int16_t>(cell));
        column += settings_.SampleStep;
    } while (column < limit);
}

template <class Surface>
void BasicMapRenderer<Surface>::drawRow(float rowPosition, std::int16_t y) {
    const std::int16_t layout = settings_.FileLayout;
    readRow(file_, layout, render_detail::nearestInt(rowPosition), *buffers_);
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
    for (const std::int16_t cell : rowCells_) {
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
