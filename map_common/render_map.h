#pragma once

#include "elevation_file.h"
#include "map_sampling.h"
#include "map_settings.h"
#include "map_surface.h"
#include "projected_sampling.h"
#include "record_file.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class ColourTable;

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

    bool fileOpen() const noexcept { return file_.isOpen(); }
    // True when the last pass drew the whole map; false before the first and after one
    // that met an error.
    bool lastPassCompleted() const noexcept { return completed_; }
    // The records and cells the last completed pass read.
    const MapSampling& sampling() const noexcept { return sampling_; }
    // The same of the last pass when it drew a projected map; null when it did not.
    const ProjectedSampling* projectedSampling() const noexcept { return projected_ ? &projectedSampling_ : nullptr; }

private:
    void drawPass();
    void drawProjectedPass();
    // Plots the samples of one row, one pixel a cell from column 0: the cells of the
    // row buffer that record was read into, OutsideWorld for a pixel beyond the world.
    void drawRow(int record, std::int16_t y, const std::vector<std::int16_t>& cells);

    MapSettings& settings_;
    Surface& surface_;
    RecordFile file_;
    std::unique_ptr<RowBuffers> buffers_;
    std::unique_ptr<ColourTable> table_;
    MapSampling sampling_;  // the rows of the pass, and the cell each sample of a row reads
    bool projected_ = false;
    ProjectedSampling projectedSampling_;
    std::vector<std::int16_t> rowCells_;  // a projected row's cells
    bool completed_ = false;
};

using MapRenderer = BasicMapRenderer<MapSurface>;
extern template class BasicMapRenderer<MapSurface>;

// " 42% completed": a blank before the number, none before the percent sign.
std::string progressCaption(float rowPosition);
// The same after picture row y of a projected map height rows high: 0 after the first,
// 100 after the last.
std::string projectedProgressCaption(int y, int height);

}  // namespace quorvel
