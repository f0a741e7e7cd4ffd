#include "image_surface.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace quorvel {

namespace {

constexpr std::size_t HugePage = 2u << 20;

}  // namespace

void ImageSurface::FreePixels::operator()(std::uint32_t* p) const noexcept { std::free(p); }

// The largest picture has 9.3 million pixels; faulting them in 4 KiB pages costs a third
// of a drawing pass, so large pictures ask the kernel for huge pages where it has them.
ImageSurface::Pixels ImageSurface::allocatePixels(int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t bytes = std::max<std::size_t>(count * sizeof(std::uint32_t), 1);
    const bool huge = bytes >= HugePage;
    const std::size_t rounded = huge ? (bytes + HugePage - 1) / HugePage * HugePage : bytes;
    void* memory = huge ? std::aligned_alloc(HugePage, rounded) : std::malloc(rounded);
    if (!memory) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (huge) ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    Pixels pixels(static_cast<std::uint32_t*>(memory));
    std::fill_n(pixels.get(), count, argbFromColour(PictureBackColour));
    return pixels;
}

ImageSurface::ImageSurface(int width, int height)
    : width_(width), height_(height), widthF_(static_cast<float>(width)),
      heightF_(static_cast<float>(height)), pixels_(allocatePixels(width, height)) {}

void ImageSurface::resize(int width, int height) {
    Pixels next = allocatePixels(width, height);
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    for (int row = 0; row < keepH; ++row)
        std::copy_n(pixels_.get() + static_cast<std::ptrdiff_t>(row) * width_, keepW,
                    next.get() + static_cast<std::ptrdiff_t>(row) * width);
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
    widthF_ = static_cast<float>(width);
    heightF_ = static_cast<float>(height);
}

}  // namespace quorvel
