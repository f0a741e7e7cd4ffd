/*
 * Holds the pixels that plots write and copies them to the screen. Plots write through a cached
 * address and row stride and widen a range of touched rows; flush() turns that range into one
 * update request, which paintEvent() serves from the image.
 */
#include "map_picture.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstring>

namespace quorvel {

MapPicture::MapPicture(QWidget* parent) : QWidget(parent) {
    // The image covers the whole widget: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    clearDirty();
}

void MapPicture::resizePicture(int width, int height) {
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(QColor::fromRgb(argbFromColour(PictureBackColour)));
    const int keepWidth = std::min(width, image_.width());
    const int keepHeight = std::min(height, image_.height());
    for (int row = 0; row < keepHeight; ++row)
        std::memcpy(next.scanLine(row), image_.constScanLine(row),
                    static_cast<std::size_t>(keepWidth) * sizeof(std::uint32_t));
    image_ = std::move(next);
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
    // The assignment above replaced the pixel memory, so the cached address must be taken again
    // before the next plot.
    prepareForPlotting();
    clearDirty();
    resize(width, height);
    update();
}

void MapPicture::prepareForPlotting() {
    bits_ = image_.bits();
    stride_ = image_.bytesPerLine();
}

void MapPicture::flush() {
    if (dirtyTop_ <= dirtyBottom_) update(QRect(0, dirtyTop_, width(), dirtyBottom_ - dirtyTop_ + 1));
    clearDirty();
}

void MapPicture::clearDirty() {
    // An empty range has its top above its bottom. A first plot in row 7 sets both to 7, and
    // flush() then asks for 7 - 7 + 1 = 1 row.
    dirtyTop_ = INT_MAX;
    dirtyBottom_ = INT_MIN;
}

void MapPicture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), image_, area);
}

}  // namespace quorvel
