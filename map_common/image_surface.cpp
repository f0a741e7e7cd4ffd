#include "image_surface.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

ImageSurface::ImageSurface(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * height, argbFromColour(PictureBackColour)) {}

void ImageSurface::PlotPoint(float x, float y, std::uint32_t colour) {
    // The drawing pass plots whole numbers inside the picture only. They are their own
    // nearest pixel, and skipping the rounding call and the second bounds check for
    // them saves more than the rest of a plot costs.
    if (x >= 0.0f && y >= 0.0f && x < static_cast<float>(width_) &&
        y < static_cast<float>(height_)) {
        const auto ix = static_cast<std::int32_t>(x);
        const auto iy = static_cast<std::int32_t>(y);
        if (static_cast<float>(ix) == x && static_cast<float>(iy) == y) {
            pixels_[static_cast<std::size_t>(iy) * width_ + static_cast<std::size_t>(ix)] =
                argbFromColour(colour);
            return;
        }
    }
    const float px = std::nearbyint(x);
    const float py = std::nearbyint(y);
    // Written so that NaN falls outside too.
    if (!(px >= 0.0f && px < static_cast<float>(width_) && py >= 0.0f &&
          py < static_cast<float>(height_)))
        return;
    pixels_[static_cast<std::size_t>(py) * width_ + static_cast<std::size_t>(px)] =
        argbFromColour(colour);
}

void ImageSurface::resize(int width, int height) {
    std::vector<std::uint32_t> next(static_cast<std::size_t>(width) * height,
                                    argbFromColour(PictureBackColour));
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    for (int row = 0; row < keepH; ++row)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_, keepW,
                    next.begin() + static_cast<std::ptrdiff_t>(row) * width);
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
}

}  // namespace quorvel
