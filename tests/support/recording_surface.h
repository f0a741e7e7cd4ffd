#pragma once

#include "image_surface.h"

#include <functional>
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
    void SetMenuEnabled(MapCommand command, bool enabled) override;
    void ProcessPendingEvents() override;
    void ShowErrorMessage(const std::string& text) override;

    const std::vector<std::string>& calls() const noexcept { return calls_; }
    // The first plotLimit() plots, in order; plotCount() counts them all.
    const std::vector<Plot>& plots() const noexcept { return plots_; }
    std::size_t plotCount() const noexcept { return plotCount_; }
    void setPlotLimit(std::size_t limit) { plotLimit_ = limit; }
    // Calls other than plots, progress and events: the menu, pointer and error calls.
    std::vector<std::string> stateCalls() const;
    // Runs once, when the pass first lets events run (after its first row): a file cut
    // there is cut while the pass reads it.
    void atFirstEvents(std::function<void()> action) { atFirstEvents_ = std::move(action); }

private:
    std::vector<std::string> calls_;
    std::vector<Plot> plots_;
    std::size_t plotCount_ = 0;
    std::size_t plotLimit_ = static_cast<std::size_t>(-1);
    std::function<void()> atFirstEvents_;
};

}  // namespace quorvel::test
