#pragma once

#include "image_surface.h"
#include "rounding.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>

namespace quorvel {

// The map picture: a persistent image in the picture's back colour that every plot
// writes, painted as it stands. Plots only collect the rows they touched; the window
// asks for a repaint of those rows now and then, so that a drawing of millions of
// points costs a handful of repaints rather than one per row. Rows, not rectangles:
// the drawing pass fills whole rows, and keeping a plot down to one comparison is
// what keeps a drawing in the window close to one in memory.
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
        int ix, iy;
        if (!nearestPixel(x, width_, ix) || !nearestPixel(y, height_, iy)) return;
        reinterpret_cast<std::uint32_t*>(bits_ + static_cast<std::ptrdiff_t>(iy) * stride_)[ix] =
            argbFromColour(colour);
        if (iy < dirtyTop_) dirtyTop_ = iy;
        if (iy > dirtyBottom_) dirtyBottom_ = iy;
    }

    // Takes the image for writing again. A copy someone made of it (the save dialog
    // may keep one) shares its pixels until then, and plots must not write into it;
    // copies are only made while events run, so this is called after every event run
    // and before every drawing.
    void prepareForPlotting();

    // Schedules a repaint of what was plotted since the last one.
    void flush();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The pixel nearest to v when it lies in 0 .. limit - 1; NaN falls outside.
    static bool nearestPixel(float v, float limit, int& pixel) {
        const float r = nearestWhole(v);
        if (!(r >= 0.0f && r < limit)) return false;
        pixel = static_cast<int>(r);
        return true;
    }
    void clearDirty();

    QImage image_;
    // The image's size, kept here for plotting: the image's own accessors are calls
    // into the library, too slow for millions of points.
    float width_ = 0.0f;
    float height_ = 0.0f;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    int dirtyTop_, dirtyBottom_;
};

}  // namespace quorvel
