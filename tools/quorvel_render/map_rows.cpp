/*
 * Colours a map one row at a time, so that a picture writer can ask for rows from several threads.
 * The constructor does the shared work once: it chooses the records and cells to sample, turns
 * each possible stored value into a ready pixel, and gathers the grids' plots into dots sorted by
 * row. After that a row is coloured from these tables: samples or background first, then its dots
 * on top, then the count of finished rows. That count is atomic, and while rows are being
 * coloured, captions go out only on the thread that built the object.
 */
#include "map_rows.h"

#include "elevation_colour.h"
#include "elevation_file.h"
#include "error.h"
#include "grid_overlay.h"
#include "image_surface.h"
#include "render_map.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvel {
namespace {

// A colour value (red in the low byte) as the 3 bytes of a pixel of the format, in the
// low 3 bytes of a word as memory holds them.
std::uint32_t inFormat(std::uint32_t colour, PixelFormat format) {
    // Red already lies in the low byte, so an RGB pixel is the value as it stands. For BGR red and
    // blue change places: red 0x11, green 0x22, blue 0x33 comes in as 0x332211 and leaves as
    // 0x112233, whose low byte, written first, is blue.
    if (format == PixelFormat::Rgb24) return colour;
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

void putPixel(std::uint8_t* at, std::uint32_t pixel) {
    at[0] = static_cast<std::uint8_t>(pixel);
    at[1] = static_cast<std::uint8_t>(pixel >> 8);
    at[2] = static_cast<std::uint8_t>(pixel >> 16);
}

// Where the grids' plots land, in the order they are made.
class GridPlots final : public MapSurface {
public:
    GridPlots(int width, int height) : width_(static_cast<float>(width)), height_(static_cast<float>(height)) {}

    struct Plot {
        std::int32_t x, y;
        std::uint32_t colour;
    };
    std::vector<Plot> plots;

    void UsePixelScale() override {}
    void PlotPoint(float x, float y, std::uint32_t colour) override {
        const PlottedPixel pixel = plottedPixel(x, y, width_, height_);
        // A plot outside the picture is dropped here, so the stored x and y index a pixel and a
        // row later without another check.
        if (pixel.inside) plots.push_back({pixel.x, pixel.y, colour});
    }
    void SetBusyPointer(bool) override {}
    void ShowProgress(const std::string&) override {}
    void SetMenuEnabled(MapCommand, bool) override {}
    void ProcessPendingEvents() override {}
    void ShowErrorMessage(const std::string&) override {}

private:
    float width_, height_;
};

}  // namespace

MapRows::MapRows(const MapSettings& settings, const std::vector<std::int16_t>& grids, PixelFormat format)
    : width_(settings.MapWidth),
      height_(settings.MapWidth / 2),
      format_(format),
      layout_(settings.FileLayout),
      backColour_(inFormat(PictureBackColour, format)),
      owner_(std::this_thread::get_id()) {
    if (format != PixelFormat::Rgb24 && format != PixelFormat::Bgr24)
        throw std::invalid_argument("map rows are coloured in 24-bit pixels");
    // A standard exception from any of these steps leaves as MapPassError, which runRender reports
    // against the elevation file.
    try {
        checkSampleStep(settings);
        sampling_.rows = sampledRows(settings);
        file_.open(settings.ElevationPath, recordLengthFor(layout_));
        table_ = std::make_unique<std::uint32_t[]>(65536);
        if (isColourScheme(settings.ColourScheme)) {
            const ColourTable colours(settings.ColourScheme, layout_);
            for (int stored = 0; stored < 65536; ++stored) {
                // The index is the stored value's bits read as unsigned, the way colourSampled
                // looks it up: -1 lies at 65535. The overflow mark stays unconverted, because
                // colourSampled compares the entry with it and swapped bytes might no longer
                // match.
                const std::uint32_t c = colours[static_cast<std::int16_t>(stored)];
                table_[stored] = c == ColourTable::OverflowEntry ? c : inFormat(c, format);
            }
        } else {
            // The colour routine leaves the pen as it is for an index that is no scheme.
            std::fill_n(table_.get(), 65536,
                        inFormat(colourValue({settings.PenRed, settings.PenGreen, settings.PenBlue}), format));
        }
        sampling_.cells = sampledCells(settings);
    } catch (const std::exception& e) {
        throw MapPassError(e.what());
    }

    // The grids as Add Grid lays them over the finished map, one after the other.
    GridPlots grid(width_, height_);
    MapSettings gridSettings = settings;
    for (const std::int16_t entry : grids) layGrid(gridSettings, grid, entry);
    // Stable, so that the dots of one row keep their plotting order and, where two grids meet in a
    // pixel, the later one wins.
    std::stable_sort(grid.plots.begin(), grid.plots.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    dots_.reserve(grid.plots.size());
    // Counts per row, kept one place further on and then summed, give each row's range in dots_.
    // With 3 rows and plots in rows 0, 0 and 2 the counts are 0, 2, 0, 1 and the sums 0, 2, 2, 3:
    // row 0 owns dots 0 and 1, row 1 none, row 2 dot 2.
    rowDots_.assign(static_cast<std::size_t>(height_) + 1, 0);
    for (const auto& plot : grid.plots) {
        dots_.push_back({plot.x, inFormat(plot.colour, format)});
        ++rowDots_[static_cast<std::size_t>(plot.y) + 1];
    }
    for (std::size_t y = 1; y < rowDots_.size(); ++y) rowDots_[y] += rowDots_[y - 1];
}

MapRows::~MapRows() = default;

PictureRows MapRows::rows() {
    // The function holds this object's address, so the MapRows must outlive the PictureRows made
    // from it.
    return {width_, height_, format_, [this](int y, std::span<std::uint8_t> pixels) { colour(y, pixels.data()); }};
}

void MapRows::colour(int y, std::uint8_t* pixels) {
    try {
        if (static_cast<std::size_t>(y) < sampling_.rows.size())
            colourSampled(y, pixels);
        else
            for (int x = 0; x < width_; ++x) putPixel(pixels + 3 * x, backColour_);
    } catch (const MapPassError&) {
        throw;
    } catch (const std::exception& e) {
        throw MapPassError(e.what());
    }
    const auto row = static_cast<std::size_t>(y);
    // After the samples, so that the grid covers the map; background rows get their dots too.
    for (std::size_t i = rowDots_[row]; i < rowDots_[row + 1]; ++i) putPixel(pixels + 3 * dots_[i].x, dots_[i].colour);
    countRowDone();
}

void MapRows::colourSampled(int y, std::uint8_t* pixels) {
    // One buffer for each thread, kept between rows: threads do not overwrite each other's record,
    // and a row needs no new allocation.
    thread_local std::vector<std::int16_t> record;
    record.resize(WideRecordValues);
    file_.read(sampling_.rows[static_cast<std::size_t>(y)].record, record.data());

    const std::uint32_t* table = table_.get();
    const std::int16_t* values = record.data();
    auto colourOf = [&](std::int16_t cell) {
        const std::uint32_t pixel = table[static_cast<std::uint16_t>(values[cell])];
        if (pixel == ColourTable::OverflowEntry) throw MapPassError(overflowError().what());
        return pixel;
    };
    const std::int16_t* cells = sampling_.cells.data();
    const auto samples = static_cast<int>(sampling_.cells.size());
    const int drawn = std::min(samples, width_);
    // Four bytes at a time, the fourth overwritten by the next pixel; the last pixel
    // of the row by itself.
    for (int x = 0; x + 1 < drawn; ++x) {
        const std::uint32_t pixel = colourOf(cells[x]);
        std::memcpy(pixels + 3 * x, &pixel, 4);
    }
    // A four-byte copy here would write one byte past the pixels drawn, and past the row itself
    // when the samples fill its width.
    if (drawn > 0) putPixel(pixels + 3 * (drawn - 1), colourOf(cells[drawn - 1]));
    // A sample past the right edge is dropped, but it is still looked up.
    for (int x = drawn; x < samples; ++x) colourOf(cells[x]);
    for (int x = drawn; x < width_; ++x) putPixel(pixels + 3 * x, backColour_);
}

void MapRows::countRowDone() {
    // The count covers all threads' rows, whichever finished first, so the caption tells how much
    // is done and not which row this was. Relaxed order is enough, as no other data is handed over
    // through the counter.
    const int done = rowsDone_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (!show_ || std::this_thread::get_id() != owner_) return;
    // Background rows below the samples count as well, so the number is held at the last sampled
    // row.
    const auto drawn = std::min(static_cast<std::size_t>(done), sampling_.rows.size());
    show_(progressCaption(sampling_.rows[drawn - 1].position));
}

void MapRows::showProgress(std::function<void(const std::string&)> show) {
    // Must be set before the rows are coloured, since the colouring threads read it without a
    // lock.
    show_ = std::move(show);
    if (show_) show_(progressCaption(sampling_.rows.front().position));
}

void MapRows::showFinalProgress() {
    if (show_) show_(progressCaption(sampling_.rows.back().position));
}

}  // namespace quorvel
