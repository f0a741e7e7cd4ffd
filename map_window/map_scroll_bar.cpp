/*
 * Extends the toolkit's scroll bar with a wheel call that reports movement, arrow keys that follow
 * the screen's direction, and a tinted thumb while it has the focus.
 */
#include "map_scroll_bar.h"

#include <QKeyEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>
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
        // Left to right, Right gives true != false and steps towards the maximum; right to left it
        // gives true != true and steps towards the minimum.
        const bool towardsMaximum = (key == Qt::Key_Right) != isRightToLeft();
        triggerAction(towardsMaximum ? SliderSingleStepAdd : SliderSingleStepSub);
        event->accept();
        return;
    }
    QScrollBar::keyPressEvent(event);
}

void MapScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) return;
    // The thumb in the selection's colour.
    QStylePainter painter(this);
    QStyleOptionSlider slider;
    initStyleOption(&slider);
    const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &slider, QStyle::SC_ScrollBarSlider, this);
    QColor highlight = palette().color(QPalette::Highlight);
    // Partly transparent, so the thumb painted by the base class still shows through.
    highlight.setAlpha(160);
    painter.fillRect(thumb.adjusted(2, 2, -2, -2), highlight);
}

}  // namespace quorvel
