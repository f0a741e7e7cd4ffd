#pragma once

#include "elevation_file.h"
#include "map_settings.h"
#include "map_surface.h"
#include "record_file.h"

#include <memory>
#include <vector>

namespace quorvel {

// The drawing pass and the Display Map command. It outlives single passes because a
// pass that fails leaves its file open, and the next pass closes it first.
class MapRenderer {
public:
    MapRenderer(MapSettings& settings, MapSurface& surface);
    MapRenderer(const MapRenderer&) = delete;
    MapRenderer& operator=(const MapRenderer&) = delete;
    ~MapRenderer();

    // Display Map: disables the map commands, then draws.
    void m_drawmap_Click();
    // Draws the whole map from the elevation file, or shows the error that stopped it.
    void RenderMap();

    bool fileOpen() const noexcept { return file_.isOpen(); }

private:
    void drawPass();
    void planRow();
    void drawRow(float rowPosition, std::int16_t y);

    MapSettings& settings_;
    MapSurface& surface_;
    RecordFile file_;
    std::unique_ptr<RowBuffers> buffers_;
    std::unique_ptr<class ColourTable> table_;
    std::vector<std::int16_t> rowCells_;  // the cell each sample of a row reads
};

// " 42% completed": a blank before the number, none before the percent sign.
std::string progressCaption(float rowPosition);

}  // namespace quorvel
