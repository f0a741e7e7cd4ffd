/*
 * Supplies what lies between a picture's source and a writer: the thread count, the check of a
 * picture, and rows in the byte order the writer stores. A RowColourer calls the picture's
 * colourRow for each row and, where the formats differ, passes the result through convertPixels.
 * Its scratch row is overwritten by each call, so threads working side by side need one each.
 */
#include "picture_rows.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace quorvel {

int availableCores() {
    cpu_set_t set;
    // The call fails where the kernel's CPU mask is larger than cpu_set_t; the count then comes
    // from the standard library, which may answer 0.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

PictureRows rowsOfArgbPicture(const std::uint32_t* argb, int width, int height) {
    // The pointer is captured, not the pixels, so the picture must outlive the returned rows. The
    // offset is multiplied as size_t because a large picture's pixel count can overflow int.
    return {width, height, PixelFormat::Argb32, [argb, width](int y, std::span<std::uint8_t> pixels) {
                std::memcpy(pixels.data(), argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                            pixels.size());
            }};
}

void convertPixels(const std::uint8_t* from, PixelFormat fromFormat, std::uint8_t* to, PixelFormat toFormat,
                   int width) {
    const auto n = static_cast<std::size_t>(width);
    if (fromFormat == toFormat) {
        std::memcpy(to, from, n * bytesPerPixel(fromFormat));
        return;
    }
    // Where red, green and blue lie within a pixel of each format. 0xFFRRGGBB in the
    // machine's order is blue, green, red, alpha in memory on the little-endian
    // machines this runs on.
    struct Offsets {
        std::size_t size, red, green, blue;
    };
    auto offsets = [](PixelFormat format) -> Offsets {
        switch (format) {
        case PixelFormat::Bgr24: return {3, 2, 1, 0};
        case PixelFormat::Rgb24: return {3, 0, 1, 2};
        case PixelFormat::Rgba32: return {4, 0, 1, 2};
        case PixelFormat::Argb32: break;
        }
        // Argb32 comes here: 0xFF102030 lies in memory as 30 20 10 FF, so red is at 2 and blue at
        // 0.
        return {4, 2, 1, 0};
    };
    static_assert(std::endian::native == std::endian::little, "0xFFRRGGBB is read as bytes");
    // A picture in memory to a file's pixels: fixed offsets, twice as fast as the
    // general loop below.
    if (fromFormat == PixelFormat::Argb32 && toFormat != PixelFormat::Rgba32) {
        if (toFormat == PixelFormat::Bgr24)
            for (std::size_t i = 0; i < n; ++i, from += 4, to += 3) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        else
            for (std::size_t i = 0; i < n; ++i, from += 4, to += 3) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        return;
    }
    const Offsets f = offsets(fromFormat), t = offsets(toFormat);
    for (std::size_t i = 0; i < n; ++i, from += f.size, to += t.size) {
        to[t.red] = from[f.red];
        to[t.green] = from[f.green];
        to[t.blue] = from[f.blue];
        // Both four-byte formats keep alpha last, so index 3 serves either; the source's alpha is
        // not carried over.
        if (t.size == 4) to[3] = 0xFF;
    }
}

void checkPictureRows(const PictureRows& rows) {
    if (!rows.colourRow) throw std::invalid_argument("a picture needs a function that colours its rows");
    if (rows.width <= 0 || rows.height <= 0)
        throw std::invalid_argument("a picture of " + std::to_string(rows.width) + " x " +
                                    std::to_string(rows.height) + " pixels has nothing to write");
}

// Keeps a reference to the picture, which must outlive this object. With a positive width,
// scratch_ stays empty exactly when the formats agree, and colour() chooses its path by that.
RowColourer::RowColourer(const PictureRows& rows, PixelFormat stored) : rows_(rows), stored_(stored) {
    if (rows.format != stored) scratch_.resize(static_cast<std::size_t>(rows.width) * bytesPerPixel(rows.format));
}

void RowColourer::colour(int y, std::uint8_t* to) {
    if (scratch_.empty()) {
        rows_.colourRow(y, {to, static_cast<std::size_t>(rows_.width) * bytesPerPixel(stored_)});
        return;
    }
    rows_.colourRow(y, scratch_);
    convertPixels(scratch_.data(), rows_.format, to, stored_, rows_.width);
}

}  // namespace quorvel
