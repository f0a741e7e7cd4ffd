#include "map_readout.h"

#include "sample_readout.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace quorvel {

MapReadout::MapReadout(QWidget& picture)
    : QObject(&picture), picture_(picture), container_(picture.parentWidget()) {
    picture_.installEventFilter(this);
    if (container_) container_->installEventFilter(this);
}

std::optional<QPoint> MapReadout::pixelUnderPointer(const QWidget& widget, const QPoint& place) const {
    // Corners of widgets lie on whole units of their window.
    const QPointF exact = pointerInWindow_ - QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
    if (std::abs(exact.x() - place.x()) > 1.0 || std::abs(exact.y() - place.y()) > 1.0)
        return std::nullopt;  // a help event of its own, not the pointer's
    const QPointF onPicture = exact - QPointF(picture_.mapTo(&widget, QPoint(0, 0)));
    return QPoint(static_cast<int>(std::floor(onPicture.x())), static_cast<int>(std::floor(onPicture.y())));
}

bool MapReadout::showReading(const QHelpEvent& help, const QPoint& pixel) {
    const auto reading = !drawn_     ? std::nullopt
                         : projected_ ? readProjectedSampleAt(*drawn_, *projected_, pixel.x(), pixel.y())
                                      : readSampleAt(*drawn_, sampling_, pixel.x(), pixel.y());
    if (reading)
        QToolTip::showText(help.globalPos(), QString::fromStdString(readingText(*reading)), &picture_);
    else
        QToolTip::hideText();
    return true;
}

void MapReadout::drawingCompleted(const MapSettings& settings, const MapSampling& sampling,
                                  const ProjectedSampling* projected) {
    sampling_ = sampling;
    projected_.reset();
    if (projected) projected_ = *projected;
    drawn_ = settings;
}

bool MapReadout::eventFilter(QObject* watched, QEvent* event) {
    // The window sees every move of the pointer, at its exact place; the widgets get
    // them rounded, and some not at all.
    if (event->type() == QEvent::Show && watched == &picture_ && window_ != picture_.window()->windowHandle()) {
        if (window_) window_->removeEventFilter(this);
        window_ = picture_.window()->windowHandle();
        if (window_) window_->installEventFilter(this);
    }
    if (watched == window_ && event->type() == QEvent::MouseMove)
        pointerInWindow_ = static_cast<QMouseEvent*>(event)->position();
    if (event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
    const auto& help = *static_cast<QHelpEvent*>(event);
    if (watched == &picture_)
        return showReading(help, pixelUnderPointer(picture_, help.pos()).value_or(help.pos()));
    // A help event the container has, its own or one no control under the pointer took:
    // the pointer may still be on the picture's last column or row, with the place
    // rounded beside it or onto a scroll bar next to it.
    if (watched != container_) return false;
    const auto pixel = pixelUnderPointer(*container_, help.pos());
    if (!pixel || container_->childAt(picture_.mapToParent(*pixel)) != &picture_) return false;
    return showReading(help, *pixel);
}

}  // namespace quorvel
