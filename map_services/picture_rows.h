#pragma once

// What the picture writers take: the picture as a function that colours one row at a
// time, so that rows can be coloured side by side and go straight into the file's own
// layout, without a whole picture in memory first.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace quorvel {

// How a row's pixels lie in memory.
enum class PixelFormat {
    Bgr24,   // blue, green, red: a BMP file's own order
    Rgb24,   // red, green, blue: PNG's and TIFF's order, the bytes of a colour value
    Argb32,  // 0xFFRRGGBB words in the machine's order, as ImageSurface holds them
    Rgba32,  // red, green, blue, alpha: a GeoTIFF's, transparent where the picture shows nothing
};

constexpr std::size_t bytesPerPixel(PixelFormat format) {
    return format == PixelFormat::Argb32 || format == PixelFormat::Rgba32 ? 4 : 3;
}

// A picture as its rows. colourRow(y, pixels) fills pixels, exactly width pixels in
// format, with row y (0 at the top). The writers call it from several threads at once,
// each call for a different row, each row once, the rows of one band in order from the
// top; whatever it throws stops the writing and reaches the writer's caller (the top
// row's failure when several rows fail, as a pass from the top meets it first).
struct PictureRows {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Argb32;
    std::function<void(int y, std::span<std::uint8_t> pixels)> colourRow;
};

// Where a writer's bytes go, in file order, always from the thread that called the
// writer. It reports a failure by throwing; the writer then stops and lets it through.
using ByteSink = std::function<void(const void* data, std::size_t size)>;

// Every core this process may run on (its CPU affinity), at least 1.
int availableCores();

// How the writers work and what they record beside the pixels.
struct PictureWriting {
    // Threads that colour and compress rows, the caller's among them; 0 for
    // availableCores(). The bytes written are the same whatever the count.
    int threads = 0;
    // The resolution a BMP's header and a PNG's pHYs chunk give. Qt gives an image made
    // without a screen 100 dots an inch, which is what quorvel-render's files have held.
    std::int32_t dotsPerMetre = 3937;
    // Called once, on the calling thread, as soon as every thread of the writer runs and
    // before that thread colours a row: where to start work that is to overlap the
    // writing but would hold up a thread being started (a library's load holds the
    // dynamic loader, which every new thread waits for). What it throws stops the
    // writing and comes out of the writer.
    std::function<void()> running = nullptr;
};

// A picture already in memory, rows of 0xFFRRGGBB pixels one after the other.
PictureRows rowsOfArgbPicture(const std::uint32_t* argb, int width, int height);

// Converts width pixels from one format to another: the same format copies, alpha and
// all; any other conversion leaves the alpha out or makes it opaque.
void convertPixels(const std::uint8_t* from, PixelFormat fromFormat, std::uint8_t* to, PixelFormat toFormat,
                   int width);

// Pictures the writers refuse with std::invalid_argument: no colourRow, or a side of
// zero or less. Each writer also refuses what its format cannot hold.
void checkPictureRows(const PictureRows& rows);

// One worker's way of getting rows in the format a writer stores: straight into the
// writer's bytes when the picture colours in that format, through a row of its own and a
// conversion otherwise.
class RowColourer {
public:
    RowColourer(const PictureRows& rows, PixelFormat stored);
    // Colours row y into width pixels of the stored format at to.
    void colour(int y, std::uint8_t* to);

private:
    const PictureRows& rows_;
    PixelFormat stored_;
    std::vector<std::uint8_t> scratch_;  // one row in the picture's own format, when it differs
};

}  // namespace quorvel
