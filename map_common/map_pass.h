#pragma once

#include "elevation_file.h"
#include "map_sampling.h"
#include "map_settings.h"
#include "projected_sampling.h"
#include "record_file.h"
#include "region_sampling.h"
#include "relief_shading.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

class ColourTable;

// One drawing of a map, row by row: what the window's pass plots and what the picture
// writers' rows hold, coloured by the same function whichever order and whichever thread
// the rows come in. It reads the grid, colours each sample by the scheme or the colour
// table, and shades it; the caller puts the colours where they go.
class MapPass {
public:
    explicit MapPass(const MapSettings& settings);
    MapPass(const MapPass&) = delete;
    MapPass& operator=(const MapPass&) = delete;
    ~MapPass();

    // The preparations, in the pass's order: the sampling, the file opened, the colour
    // table, the cells every row samples. What fails throws the error the window shows;
    // what was done stays (a file opened stays open until close()).
    void prepare();
    void close() noexcept { file_.close(); }
    bool fileOpen() const noexcept { return file_.isOpen(); }

    const MapView& view() const noexcept { return view_; }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    bool projected() const noexcept { return projected_; }
    // Whether the map is a region's, read as one block of the grid.
    bool regional() const noexcept { return region_.has_value(); }
    // The picture rows the pass colours, from the top: every row of a projected map; the
    // rows the running sum reaches of a plain one.
    int rowCount() const noexcept;
    const MapSampling& sampling() const noexcept { return sampling_; }
    const ProjectedSampling& projectedSampling() const noexcept { return projectedSampling_; }
    const RegionSampling& regionSampling() const noexcept { return regionSampling_; }

    // What one thread keeps between the rows it colours: the rows of a band come to it in
    // order from the top, so the records of the rows above and below are mostly read
    // already.
    class Worker {
    public:
        explicit Worker(const MapPass& pass);

    private:
        friend class MapPass;
        struct Held {
            std::size_t row = static_cast<std::size_t>(-1);  // the picture row whose record this holds
            RowBuffer record;
            std::vector<std::int16_t> heights;
        };
        Held& slot(std::size_t row) { return held_[row % held_.size()]; }

        std::array<Held, 3> held_;
        std::vector<std::uint32_t> colours_;
        std::optional<ReliefShading> shading_;
        std::vector<std::int16_t> cells_;                   // a projected row's, a pixel each
        std::array<std::vector<std::int16_t>, 3> heights_;  // above, the row, below, at a projected row's cells
        std::vector<std::int16_t> run_;                     // a region row's cells that show the grid
        std::vector<std::int16_t> values_;                  // a curved row's values, a pixel each
        int litRow_ = -1;             // the block row whose cells' lightness lit_ holds
        std::vector<float> lit_;
    };

    // One row's colours: a sample each of cells (which the row read from values, as
    // read in layout), the first `coloured` of them coloured; fewer than all when a
    // height overflows the table, where the row ends.
    struct RowColours {
        std::span<const std::uint32_t> colours;
        std::span<const std::int16_t> cells;
        std::span<const std::int16_t> values;
        std::int16_t layout;
        std::size_t coloured;
    };
    // Colours picture row y (below rowCount()), reading what it needs into the worker.
    // Reading errors throw as the file gives them.
    RowColours colourRow(Worker& worker, int y) const;

    // The progress caption once that many rows are done (at least one; at most all).
    std::string captionAfter(int rowsDone) const;

private:
    void prepareRegion();
    void prepareSourceWorld(double degreesPerPixel);
    void prepareCurvedWorld();
    static std::shared_ptr<const std::int16_t[]> wholeGridOf(RecordFile& file, const MapSettings& settings);
    const RowBuffer& read(Worker& worker, std::size_t row, int record, bool withHeights) const;
    RowColours colourSampled(Worker& worker, std::size_t row) const;
    RowColours colourProjected(Worker& worker, int y) const;
    RowColours colourRegion(Worker& worker, int y) const;
    RowColours colourCurved(Worker& worker, int y) const;
    float curvedLightness(int x, int y, std::int32_t at, float exaggeration) const;
    std::span<const std::int16_t> blockRow(int row) const {
        return {block_.get() + static_cast<std::size_t>(row) * static_cast<std::size_t>(blockColumns_),
                static_cast<std::size_t>(blockColumns_)};
    }

    MapSettings settings_;
    MapView view_;
    int width_, height_;
    bool projected_;
    bool curved_;  // a projected map whose parallels curve: a sample of its own for every pixel
    std::optional<GeoRegion> region_;
    RegionSampling regionSampling_;
    // A region's cells, or a level's, row after row, in metres; or the whole ETOPO5 grid as
    // its file holds it, shared with the next map drawn from the same file.
    std::shared_ptr<const std::int16_t[]> block_;
    int blockColumns_ = 0;
    std::vector<float> cosOfRecord_;  // a curved map's: the cosine of each record's latitude
    std::optional<std::int16_t> noData_;
    float shadingStep_;  // the map's samples apart, in cells of 5 arc-minutes, for the shading's exaggeration
    std::size_t run_ = 0;  // the samples of a plain row that show the world once round
    MapSampling sampling_;
    ProjectedSampling projectedSampling_;
    mutable RecordFile file_;  // read by record number, which any thread may do at once
    std::unique_ptr<ColourTable> table_;
};

}  // namespace quorvel
