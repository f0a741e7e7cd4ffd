#include "map_readout.h"

#include "sample_readout.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace quorvel {

MapReadout::MapReadout(QWidget& picture) : QObject(&picture), picture_(picture) {
    picture.installEventFilter(this);
}

void MapReadout::drawingCompleted(const MapSettings& settings, const MapSampling& sampling) {
    sampling_ = sampling;
    drawn_ = settings;
}

bool MapReadout::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &picture_ || event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const auto reading =
        drawn_ ? readSampleAt(*drawn_, sampling_, help->pos().x(), help->pos().y()) : std::nullopt;
    if (reading)
        QToolTip::showText(help->globalPos(), QString::fromStdString(readingText(*reading)), &picture_);
    else
        QToolTip::hideText();
    return true;
}

}  // namespace quorvel
