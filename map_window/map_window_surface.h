#pragma once

#include "map_picture.h"
#include "map_surface.h"
#include "render_map.h"

#include <functional>
#include <memory>
#include <string>

class QAction;
class QWidget;

namespace quorvel {

// The drawing surface the window gives the drawing pass and the grid: plots go to the
// map picture, the progress to the menu bar's caption, menu enabling to the window's
// commands and errors to a box over the window. It only adapts; the drawing is the
// renderer's.
class MapWindowSurface final : public MapSurface {
public:
    using CommandLookup = std::function<QAction*(MapCommand command)>;
    // boxParent is also the window whose repaints a drawing paces.
    MapWindowSurface(MapPicture& picture, QAction& progress, CommandLookup commands, QWidget& boxParent);
    ~MapWindowSurface() override;

    void UsePixelScale() override;
    // Inline: the window's pass knows this final type, so a plot is a write, not a call.
    void PlotPoint(float x, float y, std::uint32_t colour) override { picture_.plot(x, y, colour); }
    void SetBusyPointer(bool busy) override;
    void ShowProgress(const std::string& text) override;
    void SetMenuEnabled(MapCommand command, bool enabled) override;
    void ProcessPendingEvents() override;
    void ShowErrorMessage(const std::string& text) override;

    // Shows what has been plotted since the last repaint, and anything else a drawing
    // has held back.
    void flush();

    // While a drawing lets events run, the window repaints at most this often.
    static constexpr int RepaintInterval = 20;  // milliseconds
    // The window has closed: a drawing in progress gives up at its next event run.
    void abandon() noexcept { closed_ = true; }

private:
    class RepaintPacer;

    MapPicture& picture_;
    QAction& progress_;
    CommandLookup commands_;
    QWidget& boxParent_;
    std::unique_ptr<RepaintPacer> pacer_;
    bool busy_ = false;
    bool closed_ = false;
};

// The window's drawing pass, over this surface's own type so that every sample's plot
// goes straight into the picture's image.
using WindowMapRenderer = BasicMapRenderer<MapWindowSurface>;
extern template class BasicMapRenderer<MapWindowSurface>;

}  // namespace quorvel
