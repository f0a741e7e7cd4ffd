#pragma once

#include "image_surface.h"

#include <string>
#include <vector>

namespace quorvel::test {

struct Plot {
    float x, y;
    std::uint32_t colour;
};

// Keeps the picture like the in-memory surface and records every call besides, as one
// line each ("plot" calls are kept apart, in plots()).
class RecordingSurface : public ImageSurface {
public:
    using ImageSurface::ImageSurface;

    void UsePixelScale() override { calls_.push_back("UsePixelScale"); }
    void PlotPoint(float x, float y, std::uint32_t colour) override;
    void SetBusyPointer(bool busy) override;
    void ShowProgress(const std::string& text) override;
    void SetMenuEnabled(std::string_view name, bool enabled) override;
    void ProcessPendingEvents() override;
    void ShowErrorMessage(const std::string& text) override;

    const std::vector<std::string>& calls() const noexcept { return calls_; }
    const std::vector<Plot>& plots() const noexcept { return plots_; }
    // Calls other than plots, progress and events: the menu, pointer and error calls.
    std::vector<std::string> stateCalls() const;
    void clear();

private:
    std::vector<std::string> calls_;
    std::vector<Plot> plots_;
};

}  // namespace quorvel::test
