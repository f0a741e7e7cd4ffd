#pragma once

#include "map_sampling.h"
#include "map_settings.h"
#include "projected_sampling.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>

#include <optional>

class QHelpEvent;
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
    // projected: the sampling of a projected map, or null.
    void drawingCompleted(const MapSettings& settings, const MapSampling& sampling,
                          const ProjectedSampling* projected = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pixel under the pointer, for a help event at place in widget. The toolkit
    // rounds the pointer's place to whole units; where a unit is several screen pixels
    // (a scaled display) that names the neighbour on the right or below, and on the
    // right or lower half of the last column or row it names a place beside the
    // picture, whose help event then goes to the picture's container. So the pointer's
    // exact place, as last seen, is taken and floored.
    std::optional<QPoint> pixelUnderPointer(const QWidget& widget, const QPoint& place) const;
    bool showReading(const QHelpEvent& help, const QPoint& pixel);

    QWidget& picture_;
    QWidget* container_;
    QPointer<QWindow> window_;
    QPointF pointerInWindow_{-1e9, -1e9};
    std::optional<MapSettings> drawn_;
    MapSampling sampling_;
    std::optional<ProjectedSampling> projected_;
};

}  // namespace quorvel
