#pragma once

#include "elevation_file.h"
#include "map_sampling.h"
#include "map_settings.h"
#include "map_row_colours.h"
#include "map_surface.h"
#include "projected_sampling.h"
#include "record_file.h"

#include <array>
#include <memory>
#include <span>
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
    void drawRows();
    // With the relief shaded: each row needs the heights of the rows above and below,
    // so the pass reads one row ahead.
    void drawShadedRows();
    // A projected map: every pixel of the picture, row by row down it, the pixels beyond
    // the world in the picture's back colour; each row's cells from its own latitude.
    void drawProjectedRows();
    void drawShadedProjectedRows();
    // Colours picture row y from the record in record (as read), sample x from cells[x],
    // and plots it, sample by sample, or as far as an overflow, which it raises.
    void drawRow(const RowBuffer& record, std::int16_t y, std::span<const std::int16_t> cells,
                 const RowRelief* relief);

    MapSettings& settings_;
    Surface& surface_;
    RecordFile file_;
    // The rows at hand, a record as read and its heights by picture column each: the
    // shaded pass keeps the rows above and below the one it draws; the plain pass uses
    // the first alone.
    struct HeldRow {
        RowBuffer record;
        std::vector<std::int16_t> heights;
    };
    std::unique_ptr<std::array<HeldRow, 3>> held_;
    std::unique_ptr<ColourTable> table_;
    std::vector<std::uint32_t> colours_;  // one row's colours, a sample each
    MapSampling sampling_;  // the rows of the pass, and the cell each sample of a row reads
    bool projected_ = false;
    ProjectedSampling projectedSampling_;
    std::vector<std::int16_t> rowCells_;  // a projected row's cells
    std::array<std::vector<std::int16_t>, 3> reliefHeights_;  // above, the row, below, at its cells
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
