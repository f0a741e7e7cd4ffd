#pragma once

#include "map_pass.h"
#include "map_settings.h"
#include "picture_rows.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {

// What stops the drawing of a map's rows: the drawing pass's own error, with the text
// the window would show for it.
class MapPassError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The map that the window's Display Map and Add Grid would leave in the picture, as the
// rows a picture writer takes: each row coloured by the window's own pass (MapPass), so
// that rows can be coloured side by side straight into the file's rows, and then given
// the grids' dots that fall on it. A picture row the pass does not reach keeps the
// picture's back colour. In Rgba32 the pixels that show no sample (in the back colour)
// are transparent, the grids' dots opaque wherever they fall. Whatever stops a row
// (an overflowing height, the sample past the picture's right edge included) comes out
// as MapPassError, but for memory running out, which comes out as itself.
class MapRows {
public:
    // The pass's preparations, in its order: the sampling, the file opened, the colour
    // table; then the grids' dots. Throws MapPassError, or
    // std::bad_alloc.
    MapRows(const MapSettings& settings, const std::vector<std::int16_t>& grids, PixelFormat format);
    MapRows(const MapRows&) = delete;
    MapRows& operator=(const MapRows&) = delete;
    ~MapRows();

    // The rows, valid while this lives. A row may be coloured on any thread.
    PictureRows rows();

    // Shows the pass's progress caption for the rows done so far: once at once (the
    // first row's caption), then as rows are done, from whichever thread finished one,
    // one thread at a time, each caption at least the one before; and the last row's,
    // by showFinalProgress, when all are.
    void showProgress(std::function<void(const std::string&)> show);
    void showFinalProgress();

private:
    struct GridDot {
        std::int32_t x;
        std::uint32_t pixel;  // in the writer's format, its bytes as memory holds them, low byte first
    };
    struct Worker;

    void colour(int y, std::uint8_t* pixels);
    void putColours(const std::uint32_t* colours, std::size_t coloured, std::uint8_t* pixels) const;
    // Pixel x of a row, from a word that holds its bytes as memory does, low byte first.
    void putPixel(std::uint8_t* pixels, int x, std::uint32_t pixel) const;
    std::string captionAfter(int rowsDone) const;
    void countRowDone();

    std::uint64_t id_;  // tells a thread's worker for this map from one for another
    int width_, height_;
    PixelFormat format_;
    std::size_t pixelBytes_;
    MapPass pass_;
    std::uint32_t backPixel_;
    std::vector<GridDot> dots_;         // every row's dots, row after row, in the order they were laid
    std::vector<std::size_t> rowDots_;  // where each row's dots start in dots_, and one past the last
    std::mutex workersLock_;
    std::vector<std::unique_ptr<Worker>> workers_;  // one a thread that has coloured a row
    std::atomic<int> rowsDone_{0};
    std::mutex showing_;  // held while a caption is shown
    std::function<void(const std::string&)> show_;
};

}  // namespace quorvel
