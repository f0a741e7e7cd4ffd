#include "map_scroll_bar.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace quorvel {

bool MapScrollBar::turnWheel(QWheelEvent* event) {
    const int before = value();
    wheelEvent(event);
    return value() != before;
}

void MapScrollBar::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (orientation() == Qt::Horizontal && (key == Qt::Key_Left || key == Qt::Key_Right) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        const bool towardsMaximum = (key == Qt::Key_Right) != isRightToLeft();
        triggerAction(towardsMaximum ? SliderSingleStepAdd : SliderSingleStepSub);
        event->accept();
        return;
    }
    QScrollBar::keyPressEvent(event);
}

}  // namespace quorvel
