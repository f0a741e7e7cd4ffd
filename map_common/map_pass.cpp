#include "map_pass.h"

#include "elevation_colour.h"
#include "map_request.h"
#include "map_row_colours.h"
#include "projection_functions.h"
#include "render_map.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>
#include <mutex>
#include <optional>

namespace quorvel {

MapPass::MapPass(const MapSettings& settings)
    : settings_(settings),
      view_(mapViewOf(settings)),
      width_(view_.width),
      height_(view_.height),
      projected_(isProjectedMap(settings)),
      curved_(projected_ && !infoOf(settings.Projection).straightParallels),
      region_(view_.region),
      shadingStep_(settings.SampleStep) {}

MapPass::~MapPass() = default;

void MapPass::prepare() {
    if (region_) {
        prepareRegion();
        return;
    }
    if (curved_) {
        prepareCurvedWorld();
        return;
    }
    if (settings_.Source) {
        prepareSourceWorld(360.0 / std::max(width_, 1));
    } else {
        checkSampleStep(settings_);
    }
    // PROJ loads here, on the thread that prepares the pass: a library loaded on another
    // leaves this one's record of thread-local storage for the sanitizers' leak check to
    // trip over.
    if (projected_)
        projectedSampling_ = projectionFunctions().sampleWorld(view_.map, width_, height_, settings_.Grid);
    else
        sampling_.rows = sampledRows(settings_);
    if (!settings_.Source) openElevationFile(file_, settings_);
    table_ = mapColourTable(settings_);
    // Every row of a plain map samples the same cells, so they are worked out once.
    if (!projected_) sampling_.cells = sampledCells(settings_);
    // The run is the world once round: the picture's width, the sample past its edge
    // left out.
    run_ = std::min(static_cast<std::size_t>(std::max(width_, 0)), sampling_.cells.size());
}

// A projected world of a grid read through a library: the level that suits the map's
// pixels (degreesPerPixel at the map's centre), read whole; its rows are then the records
// the pass reads.
void MapPass::prepareSourceWorld(double degreesPerPixel) {
    const GridSource& source = *settings_.Source;
    if (!settings_.Grid.wraps)
        throw std::runtime_error(source.path().filename().string() +
                                 " covers part of the globe only: a world projection needs a grid of the whole globe; "
                                 "draw a region of it instead.");
    const std::vector<GridShape>& levels = source.levels();
    const int level = levelForPixel(levels, degreesPerPixel);
    const GridShape& shape = levels[static_cast<std::size_t>(level)];
    std::unique_ptr<std::int16_t[]> block(
        new std::int16_t[static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.columns)]);
    source.readBlockInto(level, 0, shape.rows, 0, shape.columns, block.get());
    block_ = std::move(block);
    settings_.Grid = shape;
    settings_.Grid.recordValues = shape.columns;
    blockColumns_ = shape.columns;
    noData_ = source.noData();
    shadingStep_ = static_cast<float>(360.0 * CellsPerDegree / std::max(width_, 1));
}

// A map whose parallels curve reads every pixel's own cell: the whole grid is held, the
// ETOPO5 file's records as read, a library's level that suits the pixels at the map's
// centre, where its scale is true. Its relief is shaded as steep as a plate carree map
// of pixels that size.
namespace {

// What tells one state of a file from another: a file written, replaced or given other
// permissions since has another.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const FileState& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};
std::optional<FileState> stateOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileState{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The last whole grid read, for the next map of the same file: the frames of a turning
// globe, or the window's next centre, read it once.
struct KeptGrid {
    std::mutex lock;
    std::filesystem::path file;
    std::int16_t layout = 0;
    FileState state;
    std::shared_ptr<const std::int16_t[]> cells;
};
KeptGrid& keptGrid() {
    static KeptGrid kept;
    return kept;
}

}  // namespace

// Every record of the settings' ETOPO5 file, as it holds them; the one kept from the
// last map when the file is as it was then (checked before and after a reading, so that
// a file changed while it was read is not kept).
std::shared_ptr<const std::int16_t[]> MapPass::wholeGridOf(RecordFile& file, const MapSettings& settings) {
    const std::filesystem::path path = settings.ElevationPath;
    const auto before = stateOf(path);
    KeptGrid& kept = keptGrid();
    if (before) {
        const std::lock_guard hold(kept.lock);
        if (kept.cells && kept.file == path && kept.layout == settings.FileLayout && kept.state == *before)
            return kept.cells;
    }
    openElevationFile(file, settings);
    const GridShape& grid = settings.Grid;
    const auto values = static_cast<std::size_t>(grid.recordValues);
    std::shared_ptr<std::int16_t[]> cells(new std::int16_t[static_cast<std::size_t>(grid.rows) * values]);
    for (int r = 0; r < grid.rows; ++r) file.read(r + 1, cells.get() + static_cast<std::size_t>(r) * values);
    file.close();
    if (const auto after = stateOf(path); before && after && *before == *after) {
        const std::lock_guard hold(kept.lock);
        kept.file = path;
        kept.layout = settings.FileLayout;
        kept.state = *after;
        kept.cells = cells;
    }
    return cells;
}

void MapPass::prepareCurvedWorld() {
    // The ETOPO5 grid is read while PROJ's part loads and works out the pixels'
    // positions: the thread starts before the load, which holds the dynamic loader that
    // a thread being started waits for.
    // A plain thread, not std::async, whose future's once-only flag would be the
    // program's first access to a library's thread storage and make it name the
    // dynamic loader among its libraries.
    std::shared_ptr<const std::int16_t[]> grid;
    std::exception_ptr gridFailure;
    std::optional<std::jthread> reader;
    if (!settings_.Source) reader.emplace([&] {
        try {
            grid = wholeGridOf(file_, settings_);
        } catch (...) {
            gridFailure = std::current_exception();
        }
    });
    const ProjectionFunctions& proj = projectionFunctions();
    const ProjectedFit fit = proj.fitWorld(view_.map, width_, height_);
    const double metresPerDegree = 111120.0;
    const double degreesPerPixel = 1.0 / (fit.scale * metresPerDegree);
    if (settings_.Source) prepareSourceWorld(degreesPerPixel);
    shadingStep_ = static_cast<float>(degreesPerPixel * CellsPerDegree);
    projectedSampling_ = proj.sampleWorld(view_.map, width_, height_, settings_.Grid);
    const GridShape& shape = settings_.Grid;
    cosOfRecord_.resize(static_cast<std::size_t>(shape.rows));
    for (int r = 0; r < shape.rows; ++r)
        cosOfRecord_[static_cast<std::size_t>(r)] =
            static_cast<float>(std::cos((shape.firstLatitude - r / shape.cellsPerDegree) * (M_PI / 180.0)));
    if (reader) {
        reader->join();
        if (gridFailure) std::rethrow_exception(gridFailure);  // the file's fault, as the window shows it
        block_ = std::move(grid);
        blockColumns_ = shape.recordValues;
    }
    table_ = mapColourTable(settings_);
}

// A region's block is read whole before a row is coloured: the rows then read memory
// alone, on any thread, and a grid read through a library is read in one call.
void MapPass::prepareRegion() {
    std::unique_ptr<GridSource> etopo5;
    const GridSource* source = settings_.Source.get();
    if (!source) {
        openElevationFile(file_, settings_);
        etopo5 = etopo5GridSource(settings_, file_);
        source = etopo5.get();
    }
    if (const auto fault = regionFault(*region_, settings_.Grid))
        throw std::runtime_error("The region cannot be drawn: " + *fault + ".");
    regionSampling_ = sampleRegion(source->levels(), *region_, width_, height_);
    block_ = readRegionBlock(*source, regionSampling_);
    blockColumns_ = regionSampling_.blockColumns;
    noData_ = source->noData();
    // The block holds heights as the machine does, whatever the file's layout.
    settings_.FileLayout = WideRowLayout;
    table_ = mapColourTable(settings_);
    shadingStep_ = static_cast<float>(region_->latitudeSpan() / height_ * CellsPerDegree);
}

int MapPass::rowCount() const noexcept {
    if (region_) return height_;
    return projected_ ? projectedSampling_.height() : static_cast<int>(sampling_.rows.size());
}

MapPass::Worker::Worker(const MapPass& pass) {
    const std::size_t samples = pass.projected_ ? static_cast<std::size_t>(std::max(pass.width_, 0)) : pass.sampling_.cells.size();
    colours_.resize(pass.region_ ? static_cast<std::size_t>(std::max(pass.width_, 0)) : samples);
    if (pass.projected_ || pass.region_) cells_.resize(static_cast<std::size_t>(std::max(pass.width_, 0)));
    if (pass.curved_) values_.resize(cells_.size());
    if (pass.settings_.ShadedRelief) shading_.emplace(pass.shadingStep_);
    for (Held& h : held_) h.record.values.assign(static_cast<std::size_t>(pass.settings_.Grid.recordValues), 0);
}

const RowBuffer& MapPass::read(Worker& worker, std::size_t row, int record, bool withHeights) const {
    Worker::Held& h = worker.slot(row);
    if (h.row == row) return h.record;
    h.row = static_cast<std::size_t>(-1);
    if (settings_.Source) {
        const auto values = blockRow(record - 1);
        h.record.values.assign(values.begin(), values.end());
    } else {
        readRow(file_, settings_.Grid, record, h.record);
    }
    if (withHeights) {
        h.heights.resize(run_);
        heightsAtCells(h.record, settings_.FileLayout, sampling_.cells, h.heights);
    }
    h.row = row;
    return h.record;
}

MapPass::RowColours MapPass::colourRow(Worker& worker, int y) const {
    if (region_) return colourRegion(worker, y);
    if (curved_) return colourCurved(worker, y);
    return projected_ ? colourProjected(worker, y) : colourSampled(worker, static_cast<std::size_t>(y));
}

// With the relief shaded, a row needs the heights of the rows above and below: read in
// the order above, the row, below, so that a pass down the picture reads each record
// once, one row ahead of the row it colours.
MapPass::RowColours MapPass::colourSampled(Worker& worker, std::size_t row) const {
    const bool shaded = worker.shading_.has_value();
    const auto recordOf = [&](std::size_t i) { return sampling_.rows[i].record; };
    std::optional<RowRelief> relief;
    const RowBuffer* record;
    if (shaded) {
        const PassRowNeighbours around = passRowNeighbours(settings_.Grid, sampling_.rows, row);
        read(worker, around.above, recordOf(around.above), true);
        record = &read(worker, row, recordOf(row), true);
        read(worker, around.below, recordOf(around.below), true);
        relief.emplace(RowRelief{*worker.shading_,
                                 {worker.slot(around.above).heights, worker.slot(row).heights,
                                  worker.slot(around.below).heights, around.recordSpan, settings_.SampleStep,
                                  around.latitude, metresPerCellOf(settings_.Grid)}});
    } else {
        record = &read(worker, row, recordOf(row), false);
    }
    const std::size_t coloured =
        colourMapRow(*table_, record->values, sampling_.cells, worker.colours_, relief ? &*relief : nullptr);
    return {worker.colours_, sampling_.cells, record->values, settings_.FileLayout, coloured};
}

// A projected row takes its cells from its own latitude; the records of the rows above
// and below are the picture rows next to it, at the world's top and bottom edge the row
// itself. A row wholly beyond the world reads none.
MapPass::RowColours MapPass::colourProjected(Worker& worker, int y) const {
    const std::vector<ProjectedRow>& rows = projectedSampling_.rows();
    const ProjectedRow& row = rows[static_cast<std::size_t>(y)];
    const auto readPicture = [&](int at) -> const RowBuffer& {
        return read(worker, static_cast<std::size_t>(at), rows[static_cast<std::size_t>(at)].record, false);
    };
    projectedSampling_.fillRowCells(y, worker.cells_);
    std::optional<RowRelief> relief;
    const RowBuffer* record = &worker.held_[0].record;
    if (row.record > 0) {
        record = &readPicture(y);
        // A grid's cells without data show the back colour, as the world's outside does.
        bool gaps = false;
        if (noData_)
            for (std::int16_t& cell : worker.cells_)
                if (cell != OutsideWorld && record->values[static_cast<std::size_t>(cell)] == *noData_) {
                    cell = OutsideWorld;
                    gaps = true;
                }
        if (worker.shading_) {
            const ProjectedRowNeighbours around = projectedRowNeighbours(projectedSampling_, y, worker.cells_);
            std::span<const std::int16_t> run = around.run;
            if (gaps) {
                worker.run_.clear();
                for (std::int16_t cell : worker.cells_)
                    if (cell != OutsideWorld) worker.run_.push_back(cell);
                run = worker.run_;
            }
            const RowBuffer* records[3] = {&readPicture(around.above), record, &readPicture(around.below)};
            for (std::size_t k = 0; k < 3; ++k) {
                worker.heights_[k].resize(run.size());
                heightsAtCells(*records[k], settings_.FileLayout, run, worker.heights_[k]);
            }
            // A neighbour without data stands level with the pixel.
            if (noData_)
                for (std::size_t k : {std::size_t{0}, std::size_t{2}})
                    for (std::size_t i = 0; i < run.size(); ++i)
                        if (worker.heights_[k][i] == *noData_) worker.heights_[k][i] = worker.heights_[1][i];
            relief.emplace(RowRelief{*worker.shading_,
                                     {worker.heights_[0], worker.heights_[1], worker.heights_[2], around.recordSpan,
                                      around.cellStep, around.latitude, metresPerCellOf(settings_.Grid)}});
        }
    }
    const std::size_t coloured =
        colourMapRow(*table_, record->values, worker.cells_, worker.colours_, relief ? &*relief : nullptr);
    return {worker.colours_, worker.cells_, record->values, settings_.FileLayout, coloured};
}

// A region's row: its cells from the block row of its latitude, those beyond the grid
// or without data in the back colour; shaded with the picture rows above and below at
// the same cells, at the region's top and bottom edge the row itself.
MapPass::RowColours MapPass::colourRegion(Worker& worker, int y) const {
    const RegionSampling& s = regionSampling_;
    const int r = s.rows[static_cast<std::size_t>(y)];
    std::span<std::int16_t> cells = worker.cells_;
    std::span<const std::int16_t> values;
    if (r < 0) {
        std::fill(cells.begin(), cells.end(), OutsideWorld);
    } else {
        values = blockRow(r);
        std::copy(s.columns.begin(), s.columns.end(), cells.begin());
        if (noData_)
            for (std::int16_t& cell : cells)
                if (cell != OutsideWorld && values[static_cast<std::size_t>(cell)] == *noData_) cell = OutsideWorld;
    }
    // A map finer than its grid shades the cells, each lit by its own neighbours in the
    // grid, and each pixel takes its cell's light: neighbouring pixels on one cell would
    // make the ground flat within a cell and steep at its edges.
    if (r >= 0 && worker.shading_ && (s.columnStep < 1.0f || s.rowStep < 1.0f)) {
        const std::size_t coloured = colourMapRow(*table_, values, cells, worker.colours_, nullptr);
        if (worker.litRow_ != r) {
            const int above = std::max(r - 1, 0), below = std::min(r + 1, s.blockRows - 1);
            const std::span<const std::int16_t> rows[3] = {blockRow(above), values, blockRow(below)};
            for (std::size_t k = 0; k < 3; ++k) {
                worker.heights_[k].assign(rows[k].begin(), rows[k].end());
                if (noData_)
                    for (std::size_t c = 0; c < values.size(); ++c)
                        if (worker.heights_[k][c] == *noData_) worker.heights_[k][c] = values[c];
            }
            worker.lit_.resize(values.size());
            const double latitude = s.grid.firstLatitude - (s.firstRow + r) / s.grid.cellsPerDegree;
            const bool roundTheGlobe = s.grid.wraps && s.blockColumns == s.grid.columns;
            worker.shading_->lightnessOfRow({worker.heights_[0], worker.heights_[1], worker.heights_[2],
                                             static_cast<float>(below - above), 1.0f, static_cast<float>(latitude),
                                             metresPerCellOf(s.grid), roundTheGlobe},
                                            worker.lit_);
            worker.litRow_ = r;
        }
        for (std::size_t x = 0; x < coloured; ++x)
            if (cells[x] != OutsideWorld)
                worker.colours_[x] = shadedColour(worker.colours_[x], worker.lit_[static_cast<std::size_t>(cells[x])]);
        return {worker.colours_, cells, values, WideRowLayout, coloured};
    }
    std::optional<RowRelief> relief;
    if (r >= 0 && worker.shading_) {
        const auto inGrid = [&](int at) { return at >= 0 && at < height_ && s.rows[static_cast<std::size_t>(at)] >= 0; };
        const int above = inGrid(y - 1) ? y - 1 : y, below = inGrid(y + 1) ? y + 1 : y;
        const int rowAbove = s.rows[static_cast<std::size_t>(above)], rowBelow = s.rows[static_cast<std::size_t>(below)];
        const std::span<const std::int16_t> around[3] = {blockRow(rowAbove), values, blockRow(rowBelow)};
        worker.run_.clear();
        for (std::int16_t cell : cells)
            if (cell != OutsideWorld) worker.run_.push_back(cell);
        for (std::size_t k = 0; k < 3; ++k) worker.heights_[k].resize(worker.run_.size());
        for (std::size_t i = 0; i < worker.run_.size(); ++i) {
            const auto cell = static_cast<std::size_t>(worker.run_[i]);
            const std::int16_t here = values[cell];
            worker.heights_[1][i] = here;
            // A neighbour without data stands level with the pixel.
            for (std::size_t k : {std::size_t{0}, std::size_t{2}}) {
                const std::int16_t h = around[k][cell];
                worker.heights_[k][i] = noData_ && h == *noData_ ? here : h;
            }
        }
        const bool roundTheGlobe = s.grid.wraps && s.region.longitudeSpan() >= 360.0;
        relief.emplace(RowRelief{*worker.shading_,
                                 {worker.heights_[0], worker.heights_[1], worker.heights_[2],
                                  static_cast<float>(rowBelow - rowAbove), s.columnStep,
                                  static_cast<float>(s.latitudeAt(y)), metresPerCellOf(s.grid), roundTheGlobe}});
    }
    const std::size_t coloured = colourMapRow(*table_, values, cells, worker.colours_, relief ? &*relief : nullptr);
    return {worker.colours_, cells, values, WideRowLayout, coloured};
}

// A curved row: each pixel its own cell of the grid held whole. The row's values are
// gathered a pixel each, so that cell x of the row is pixel x's.
MapPass::RowColours MapPass::colourCurved(Worker& worker, int y) const {
    const std::span<const std::int32_t> samples = projectedSampling_.pixelRow(y);
    const std::int16_t* grid = block_.get();
    for (std::size_t x = 0; x < samples.size(); ++x) {
        const std::int32_t at = samples[x];
        const std::int16_t value = at == OutsidePixel ? 0 : grid[at];
        const bool shown = at != OutsidePixel && !(noData_ && value == *noData_);
        worker.cells_[x] = shown ? static_cast<std::int16_t>(x) : OutsideWorld;
        worker.values_[x] = value;
    }
    const std::size_t coloured = colourMapRow(*table_, worker.values_, worker.cells_, worker.colours_, nullptr);
    if (worker.shading_) {
        const float exaggeration = worker.shading_->exaggeration();
        for (std::size_t x = 0; x < coloured; ++x)
            if (worker.cells_[x] != OutsideWorld)
                worker.colours_[x] = shadedColour(
                    worker.colours_[x], curvedLightness(static_cast<int>(x), y, samples[x], exaggeration));
    }
    return {worker.colours_, worker.cells_, worker.values_, settings_.FileLayout, coloured};
}

// The light on a curved map's pixel: the ground's slope towards the picture's right and
// top, from the heights of the pixels on either side and above and below (the pixel
// itself standing in for one outside the world or without data), each over the distance
// between the two samples on the sphere of 111,120 m a degree. The lights fall as on
// every map, from the picture's south-west to its north. Where both neighbours read one
// cell (a map finer than its grid) the ground is flat that way.
float MapPass::curvedLightness(int x, int y, std::int32_t at, float exaggeration) const {
    const GridShape& grid = settings_.Grid;
    const int values = grid.recordValues;
    const auto sampleOf = [&](int px, int py) {
        if (px < 0 || px >= width_ || py < 0 || py >= height_) return at;
        const std::int32_t s = projectedSampling_.pixelRow(py)[static_cast<std::size_t>(px)];
        if (s == OutsidePixel || (noData_ && block_[static_cast<std::size_t>(s)] == *noData_)) return at;
        return s;
    };
    const auto heightOf = [&](std::int32_t s) {
        return static_cast<float>(heightIn(block_[static_cast<std::size_t>(s)], settings_.FileLayout));
    };
    const double metresPerCell = metresPerCellOf(grid);
    const auto slope = [&](std::int32_t from, std::int32_t to) {
        if (from == to) return 0.0f;
        const int rowFrom = from / values, rowTo = to / values;
        int cells = to % values - from % values;
        if (cells > grid.columns / 2) cells -= grid.columns;
        if (cells < -grid.columns / 2) cells += grid.columns;
        const double across = cells * 0.5 * (cosOfRecord_[static_cast<std::size_t>(rowFrom)] +
                                              cosOfRecord_[static_cast<std::size_t>(rowTo)]);
        const double down = rowTo - rowFrom;
        const double metres = metresPerCell * std::sqrt(across * across + down * down);
        return metres > 0.0 ? static_cast<float>((heightOf(to) - heightOf(from)) / metres) : 0.0f;
    };
    const float east = slope(sampleOf(x - 1, y), sampleOf(x + 1, y));
    const float north = slope(sampleOf(x, y + 1), sampleOf(x, y - 1));
    return reliefLightness(east, north, exaggeration);
}

std::string MapPass::captionAfter(int rowsDone) const {
    if (projected_ || region_) {
        const int height = rowCount();
        return projectedProgressCaption(std::clamp(rowsDone, 1, height) - 1, height);
    }
    const auto done = std::clamp(static_cast<std::size_t>(std::max(rowsDone, 1)), std::size_t{1}, sampling_.rows.size());
    return progressCaption(sampling_.rows[done - 1].position, settings_.Grid);
}

}  // namespace quorvel
