#pragma once

#include "map_sampling.h"
#include "map_settings.h"

#include <QObject>

#include <optional>

class QWidget;

namespace quorvel {

// Where on Earth the pixel under the pointer lies and how high the ground is there, as
// a tooltip over the map picture: the sample that coloured it, read from the file of
// the last completed drawing, with that drawing's size, meridian and layout whatever
// the menus say now. Nothing during a drawing, before one has completed, outside what
// it plotted, or when the file cannot be read; never a message box.
class MapReadout : public QObject {
public:
    explicit MapReadout(QWidget& picture);

    // A drawing paints over the picture: until it completes, there is nothing to read.
    void drawingStarted() noexcept { drawn_.reset(); }
    void drawingCompleted(const MapSettings& settings, const MapSampling& sampling);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& picture_;
    std::optional<MapSettings> drawn_;
    MapSampling sampling_;
};

}  // namespace quorvel
