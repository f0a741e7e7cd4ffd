#pragma once

#include "image_surface.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cmath>
#include <cstdint>

namespace quorvel {

// The map picture: a persistent image in the picture's back colour that every plot
// writes, painted as it stands. Plots only collect the rectangle they touched; the
// window asks for a repaint of that rectangle now and then, so that a drawing of
// millions of points costs a handful of repaints rather than one per row.
class MapPicture : public QWidget {
    Q_OBJECT

public:
    explicit MapPicture(QWidget* parent);

    // The image the save dialog writes. It stays the same object for the picture's
    // whole life; a new size is assigned into it.
    const QImage& image() const noexcept { return image_; }

    // A new size in pixels. What still fits keeps its pixels; new parts get the back
    // colour.
    void resizePicture(int width, int height);

    void plot(float x, float y, std::uint32_t colour) {
        const float px = std::nearbyint(x);
        const float py = std::nearbyint(y);
        // Written so that NaN falls outside too.
        if (!(px >= 0.0f && px < width_ && py >= 0.0f && py < height_))
            return;
        const int ix = static_cast<int>(px), iy = static_cast<int>(py);
        reinterpret_cast<std::uint32_t*>(bits_ + static_cast<std::ptrdiff_t>(iy) * stride_)[ix] =
            argbFromColour(colour);
        if (ix < dirtyLeft_) dirtyLeft_ = ix;
        if (ix > dirtyRight_) dirtyRight_ = ix;
        if (iy < dirtyTop_) dirtyTop_ = iy;
        if (iy > dirtyBottom_) dirtyBottom_ = iy;
    }

    // Takes the image for writing again. A copy someone made of it (the save dialog
    // may keep one) shares its pixels until then, and plots must not write into it;
    // copies are only made while events run, so this is called after every event run
    // and before every drawing.
    void prepareForPlotting();

    // Schedules a repaint of what was plotted since the last one, at most every
    // FlushInterval milliseconds.
    void flushIfDue();
    // Schedules it now.
    void flush();

    static constexpr int FlushInterval = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clearDirty();

    QImage image_;
    // The image's size, kept here for plotting: the image's own accessors are calls
    // into the library, too slow for millions of points.
    float width_ = 0.0f;
    float height_ = 0.0f;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    int dirtyLeft_, dirtyTop_, dirtyRight_, dirtyBottom_;
    QElapsedTimer sinceFlush_;
};

}  // namespace quorvel
