/*
 * Holds a picture as one block of 32-bit pixels, row after row, filled with the background colour
 * when allocated. Resizing keeps the top left part that both sizes share.
 */
#include "image_surface.h"

#include "large_allocation.h"

#include <algorithm>

namespace quorvel {

void ImageSurface::FreePixels::operator()(std::uint32_t* p) const noexcept { FreeLarge{}(p); }

ImageSurface::Pixels ImageSurface::allocatePixels(int width, int height) {
    // Widened before multiplying, so that a large picture does not overflow an int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    Pixels pixels(static_cast<std::uint32_t*>(allocateLarge(count * sizeof(std::uint32_t)).release()));
    std::fill_n(pixels.get(), count, argbFromColour(PictureBackColour));
    return pixels;
}

ImageSurface::ImageSurface(int width, int height)
    : width_(width), height_(height), widthF_(static_cast<float>(width)),
      heightF_(static_cast<float>(height)), pixels_(allocatePixels(width, height)) {}

void ImageSurface::resize(int width, int height) {
    // Allocated before any member changes, so an exception here leaves the old picture whole.
    Pixels next = allocatePixels(width, height);
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    for (int row = 0; row < keepH; ++row)
        std::copy_n(pixels_.get() + static_cast<std::ptrdiff_t>(row) * width_, keepW,
                    next.get() + static_cast<std::ptrdiff_t>(row) * width);
    // The copy above steps by the old width_, so the members change only after it.
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
    widthF_ = static_cast<float>(width);
    heightF_ = static_cast<float>(height);
}

}  // namespace quorvel
