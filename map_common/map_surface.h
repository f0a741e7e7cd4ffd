#pragma once

#include "map_commands.h"

#include <cstdint>
#include <string>

namespace quorvel {

// The map picture and the few window services the drawing pass and the grid need.
// A colour value is red + 256 green + 65536 blue, each 0..255.
class MapSurface {
public:
    virtual ~MapSurface() = default;

    // Pixel coordinates from the top-left corner, every point kept in the persistent
    // image. Clears nothing.
    virtual void UsePixelScale() = 0;
    // Sets the pixel nearest to (x, y); a pixel outside the picture is dropped silently.
    virtual void PlotPoint(float x, float y, std::uint32_t colour) = 0;
    virtual void SetBusyPointer(bool busy) = 0;
    virtual void ShowProgress(const std::string& text) = 0;
    virtual void SetMenuEnabled(MapCommand command, bool enabled) = 0;
    virtual void ProcessPendingEvents() = 0;
    virtual void ShowErrorMessage(const std::string& text) = 0;
};

// Thrown by a surface from ProcessPendingEvents when the picture has gone away (its
// window was closed) and the pass has nothing left to draw on. The pass lets it
// through without a message; it is not an error the user needs to see.
struct DrawingAbandoned {};

}  // namespace quorvel
