/*
 * Paints the globe separately at each of four sizes and gathers the pixmaps in one icon, so that
 * each size gets its own line widths instead of a scaled copy.
 */
#include "window_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorvel {

namespace {

QPixmap globe(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 the outline is 1 pixel wide (16 / 32 + 0.5), so this half-pixel inset puts its
    // outer edge exactly on the pixmap's edge.
    const QRectF ball(0.5, 0.5, size - 1.0, size - 1.0);
    QRadialGradient sea(ball.center() - QPointF(size / 6.0, size / 6.0), size * 0.7);
    sea.setColorAt(0.0, QColor(120, 170, 255));
    sea.setColorAt(1.0, QColor(0, 0, 127));
    p.setPen(QPen(QColor(0, 0, 80), size / 32.0 + 0.5));
    p.setBrush(sea);
    p.drawEllipse(ball);

    // Two rough continents, clipped to the ball.
    QPainterPath clip;
    clip.addEllipse(ball);
    // The clip stays set for the lines drawn last, so the equator too ends at the ball.
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 160, 0));
    // The continents' points lie on a 32-unit grid: at size 48, s is 1.5 and (6, 6) lands on (9,
    // 9).
    const double s = size / 32.0;
    p.drawPolygon(QPolygonF({{6 * s, 6 * s}, {15 * s, 4 * s}, {17 * s, 10 * s}, {12 * s, 15 * s},
                             {13 * s, 22 * s}, {9 * s, 20 * s}, {5 * s, 13 * s}}));
    p.drawPolygon(QPolygonF({{19 * s, 14 * s}, {27 * s, 12 * s}, {29 * s, 19 * s},
                             {23 * s, 28 * s}, {19 * s, 23 * s}}));

    // A meridian and the equator in the grid's pale cyan.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(127, 255, 255), size / 32.0));
    p.drawEllipse(QRectF(size * 0.3, 0.5, size * 0.4, size - 1.0));
    p.drawLine(QPointF(0, size / 2.0), QPointF(size, size / 2.0));
    return pixmap;
}

}  // namespace

QIcon globeIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(globe(size));
    return icon;
}

}  // namespace quorvel
