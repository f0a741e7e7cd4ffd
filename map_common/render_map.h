#pragma once

#include "map_pass.h"
#include "map_sampling.h"
#include "map_settings.h"
#include "map_surface.h"
#include "projected_sampling.h"

#include <memory>
#include <string>

namespace quorvel {

// The drawing pass and the Display Map command. It outlives single passes because a
// pass that fails leaves its file open, and the next pass closes it first.
//
// Surface is the drawing surface's type as the caller knows it: MapSurface for any
// surface, reached through its virtual operations; or a final class, whose plots the
// compiler can then call directly (render_map_impl.h holds the definitions for that).
template <class Surface>
class BasicMapRenderer {
public:
    BasicMapRenderer(MapSettings& settings, Surface& surface);
    BasicMapRenderer(const BasicMapRenderer&) = delete;
    BasicMapRenderer& operator=(const BasicMapRenderer&) = delete;
    ~BasicMapRenderer();

    // Display Map (m_drawmap_Click): disables the map commands, then draws.
    void drawMap();
    // Draws the whole map from the elevation file, or shows the error that stopped it.
    void RenderMap();

    bool fileOpen() const noexcept { return pass_ && pass_->fileOpen(); }
    // True when the last pass drew the whole map; false before the first and after one
    // that met an error.
    bool lastPassCompleted() const noexcept { return completed_; }
    // The records and cells the last completed pass read.
    const MapSampling& sampling() const noexcept { return pass_ ? pass_->sampling() : noSampling_; }
    // The same of the last pass when it drew a projected map; null when it did not.
    const ProjectedSampling* projectedSampling() const noexcept {
        return pass_ && pass_->projected() ? &pass_->projectedSampling() : nullptr;
    }

private:
    void drawPass();
    // Plots picture row y as the pass coloured it, sample by sample, or as far as an
    // overflow, which it raises.
    void plotRow(int y, const MapPass::RowColours& row);

    MapSettings& settings_;
    Surface& surface_;
    std::unique_ptr<MapPass> pass_;
    MapSampling noSampling_;
    bool completed_ = false;
};

using MapRenderer = BasicMapRenderer<MapSurface>;
extern template class BasicMapRenderer<MapSurface>;

// " 42% completed" at a row position of the grid: a blank before the number, none
// before the percent sign.
std::string progressCaption(float rowPosition, const GridShape& grid);
// The same after picture row y of a projected map height rows high: 0 after the first,
// 100 after the last.
std::string projectedProgressCaption(int y, int height);

}  // namespace quorvel
