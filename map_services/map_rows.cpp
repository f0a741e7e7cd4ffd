#include "map_rows.h"

#include "elevation_colour.h"
#include "elevation_file.h"
#include "error.h"
#include "grid_overlay.h"
#include "image_surface.h"
#include "map_request.h"
#include "map_row_colours.h"
#include "projection_functions.h"
#include "relief_shading.h"
#include "render_map.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace quorvel {
namespace {

// A colour value (red in the low byte) as the bytes of an opaque pixel of the format,
// in the low bytes of a word as memory holds them.
std::uint32_t inFormat(std::uint32_t colour, PixelFormat format) {
    if (format == PixelFormat::Rgb24) return colour;
    if (format == PixelFormat::Rgba32) return colour | 0xFF000000u;
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

// A pixel that shows no sample: the back colour, transparent where the format says so.
std::uint32_t backPixelIn(PixelFormat format) {
    if (format == PixelFormat::Rgba32) return PictureBackColour & 0xFFFFFFu;
    return inFormat(PictureBackColour, format);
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

std::atomic<std::uint64_t> nextMapId{1};

}  // namespace

// A thread's working state for the map's pass, made when the thread colours its first
// row. It is found by a plain pointer and owned by the map: a thread-local object with a
// destructor would register with the dynamic loader, which waits while GDAL loads.
struct MapRows::Worker {
    explicit Worker(const MapPass& pass) : pass(pass) {}
    MapPass::Worker pass;

    static Worker& of(MapRows& map) {
        // In the program's own thread storage (initial-exec): the code is built
        // position-independent for Qt, which would otherwise look the variables up
        // through the dynamic loader at every row, and make the program name it among
        // its libraries.
        [[gnu::tls_model("initial-exec")]] thread_local Worker* worker = nullptr;
        [[gnu::tls_model("initial-exec")]] thread_local std::uint64_t workerMap = 0;
        if (workerMap != map.id_) {
            auto made = std::make_unique<Worker>(map.pass_);
            worker = made.get();
            const std::lock_guard guard(map.workersLock_);
            map.workers_.push_back(std::move(made));
            workerMap = map.id_;
        }
        return *worker;
    }
};

MapRows::MapRows(const MapSettings& settings, const std::vector<std::int16_t>& grids, PixelFormat format)
    : id_(nextMapId++),
      width_(settings.MapWidth),
      height_(mapHeightFor(settings)),
      format_(format),
      pixelBytes_(bytesPerPixel(format)),
      pass_(settings),
      backPixel_(backPixelIn(format)) {
    if (format != PixelFormat::Rgb24 && format != PixelFormat::Bgr24 && format != PixelFormat::Rgba32)
        throw std::invalid_argument("map rows are coloured in 24-bit pixels or with an alpha");
    try {
        pass_.prepare();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw MapPassError(e.what());
    }

    // The grids as Add Grid lays them over the finished map, one after the other, over
    // a projected map in its projection as the window lays them.
    GridPlots grid(width_, height_);
    MapSettings gridSettings = settings;
    const MapProjection drawn = projectionOf(settings);
    try {
        for (const std::int16_t entry : grids) layGrid(gridSettings, grid, entry, drawn);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw MapPassError(e.what());
    }
    std::stable_sort(grid.plots.begin(), grid.plots.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    dots_.reserve(grid.plots.size());
    rowDots_.assign(static_cast<std::size_t>(height_) + 1, 0);
    for (const auto& plot : grid.plots) {
        dots_.push_back({plot.x, inFormat(plot.colour, format)});
        ++rowDots_[static_cast<std::size_t>(plot.y) + 1];
    }
    for (std::size_t y = 1; y < rowDots_.size(); ++y) rowDots_[y] += rowDots_[y - 1];
}

MapRows::~MapRows() = default;

PictureRows MapRows::rows() {
    return {width_, height_, format_, [this](int y, std::span<std::uint8_t> pixels) { colour(y, pixels.data()); }};
}

void MapRows::colour(int y, std::uint8_t* pixels) {
    const auto row = static_cast<std::size_t>(y);
    try {
        if (y < pass_.rowCount()) {
            const MapPass::RowColours colours = pass_.colourRow(Worker::of(*this).pass, y);
            if (colours.coloured < colours.cells.size()) throw MapPassError(overflowError().what());
            putColours(colours.colours.data(), colours.coloured, pixels);
            // In Rgba32 the pixels that show no part of the world are transparent.
            if (format_ == PixelFormat::Rgba32 && pass_.projected())
                for (std::size_t x = 0; x < colours.cells.size(); ++x)
                    if (colours.cells[x] == OutsideWorld) pixels[4 * x + 3] = 0;
        } else {
            for (int x = 0; x < width_; ++x) putPixel(pixels, x, backPixel_);
        }
    } catch (const MapPassError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw MapPassError(e.what());
    }
    for (std::size_t i = rowDots_[row]; i < rowDots_[row + 1]; ++i) putPixel(pixels, dots_[i].x, dots_[i].pixel);
    countRowDone();
}

void MapRows::putColours(const std::uint32_t* colours, std::size_t coloured, std::uint8_t* pixels) const {
    const int drawn = static_cast<int>(std::min(coloured, static_cast<std::size_t>(width_)));
    // Four bytes at a time, the fourth overwritten by the next pixel; the last pixel by
    // itself. A colour value's bytes are red, green, blue; reversed and shifted, they are
    // blue, green, red. With an alpha, the fourth byte is the pixel's own, opaque.
    if (format_ == PixelFormat::Rgba32) {
        for (int x = 0; x < drawn; ++x) {
            const std::uint32_t pixel = colours[x] | 0xFF000000u;
            std::memcpy(pixels + 4 * x, &pixel, 4);
        }
    } else if (format_ == PixelFormat::Rgb24) {
        for (int x = 0; x + 1 < drawn; ++x) std::memcpy(pixels + 3 * x, colours + x, 4);
    } else {
        for (int x = 0; x + 1 < drawn; ++x) {
            const std::uint32_t pixel = __builtin_bswap32(colours[x]) >> 8;
            std::memcpy(pixels + 3 * x, &pixel, 4);
        }
    }
    if (drawn > 0 && format_ != PixelFormat::Rgba32) putPixel(pixels, drawn - 1, inFormat(colours[drawn - 1], format_));
    for (int x = drawn; x < width_; ++x) putPixel(pixels, x, backPixel_);
}

void MapRows::putPixel(std::uint8_t* pixels, int x, std::uint32_t pixel) const {
    std::memcpy(pixels + pixelBytes_ * static_cast<std::size_t>(x), &pixel, pixelBytes_);
}

void MapRows::countRowDone() {
    rowsDone_.fetch_add(1, std::memory_order_relaxed);
    if (!show_) return;
    // A thread that finds another showing a caption goes on with its rows; the count is
    // read under the lock, so that no caption is older than the one before it.
    const std::unique_lock showing(showing_, std::try_to_lock);
    if (!showing) return;
    show_(captionAfter(rowsDone_.load(std::memory_order_relaxed)));
}

std::string MapRows::captionAfter(int rowsDone) const { return pass_.captionAfter(rowsDone); }

void MapRows::showProgress(std::function<void(const std::string&)> show) {
    show_ = std::move(show);
    if (show_) show_(captionAfter(1));
}

void MapRows::showFinalProgress() {
    const std::lock_guard showing(showing_);
    if (show_) show_(captionAfter(std::numeric_limits<int>::max()));
}

}  // namespace quorvel
