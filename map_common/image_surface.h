#pragma once

#include "map_surface.h"
#include "rounding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

// The picture's back colour before anything is plotted (red 192, green 255, blue 192).
inline constexpr std::uint32_t PictureBackColour = 192u | (255u << 8) | (192u << 16);

// 0xFFRRGGBB, the 32-bit layout image libraries take as it is, from a colour value.
inline constexpr std::uint32_t argbFromColour(std::uint32_t colour) {
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
inline constexpr std::uint32_t colourFromArgb(std::uint32_t argb) {
    return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

// The pixel that a plot at (x, y) sets in a picture of width x height: the nearest whole
// one, or none when that lies outside the picture.
struct PlottedPixel {
    bool inside;
    std::int32_t x, y;
};
inline PlottedPixel plottedPixel(float x, float y, float width, float height) {
    const float px = nearestWhole(x);
    const float py = nearestWhole(y);
    // Written so that NaN falls outside too.
    if (!(px >= 0.0f && px < width && py >= 0.0f && py < height)) return {false, 0, 0};
    // Inside the picture both are small whole numbers: plain int conversions suffice.
    return {true, static_cast<std::int32_t>(px), static_cast<std::int32_t>(py)};
}

// A picture in memory with nothing around it: the surface of the headless renderer and
// of tests. Window services do nothing; an error message is kept for the caller.
class ImageSurface : public MapSurface {
public:
    ImageSurface(int width, int height);

    void UsePixelScale() override {}
    // Inline, so a pass over a final subclass plots without a call.
    void PlotPoint(float x, float y, std::uint32_t colour) override {
        const PlottedPixel pixel = plottedPixel(x, y, widthF_, heightF_);
        if (!pixel.inside) return;
        pixels_[static_cast<std::size_t>(pixel.y * width_ + pixel.x)] = argbFromColour(colour);
    }
    void SetBusyPointer(bool) override {}
    void ShowProgress(const std::string& text) override { progress_ = text; }
    void SetMenuEnabled(MapCommand, bool) override {}
    void ProcessPendingEvents() override {}
    void ShowErrorMessage(const std::string& text) override { errors_.push_back(text); }

    // Keeps the part of the picture that still fits; new parts get the back colour.
    void resize(int width, int height);

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    std::uint32_t colourAt(int x, int y) const {
        return colourFromArgb(pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(x)]);
    }
    // Rows top to bottom, 0xFFRRGGBB per pixel, width() pixels a row.
    const std::uint32_t* argbData() const noexcept { return pixels_.get(); }
    std::uint32_t* argbData() noexcept { return pixels_.get(); }
    const std::string& progress() const noexcept { return progress_; }
    const std::vector<std::string>& errors() const noexcept { return errors_; }

private:
    struct FreePixels {
        void operator()(std::uint32_t* p) const noexcept;
    };
    using Pixels = std::unique_ptr<std::uint32_t[], FreePixels>;
    static Pixels allocatePixels(int width, int height);

    int width_;
    int height_;
    float widthF_;  // the bounds as the plotted coordinates compare with them
    float heightF_;
    Pixels pixels_;
    std::string progress_;
    std::vector<std::string> errors_;
};

}  // namespace quorvel
