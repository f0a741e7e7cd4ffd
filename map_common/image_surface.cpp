#include "image_surface.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

ImageSurface::ImageSurface(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * height, argbFromColour(PictureBackColour)) {}

namespace {

// The drawing pass plots whole numbers only. They are their own nearest pixel, and
// skipping the library call for them saves more than the rest of a plot costs.
float nearestPixel(float v) {
    if (std::fabs(v) < 8388608.0f && static_cast<float>(static_cast<std::int32_t>(v)) == v)
        return v;
    return std::nearbyint(v);
}

}  // namespace

void ImageSurface::PlotPoint(float x, float y, std::uint32_t colour) {
    const float px = nearestPixel(x);
    const float py = nearestPixel(y);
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
