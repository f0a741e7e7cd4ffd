#pragma once

#include <QScrollBar>

class QWheelEvent;

namespace quorvel {

// A scroll bar of the window. The toolkit's horizontal bar takes Left for a step to
// the right and Right for one to the left; here the arrows go the way they point. With
// the keyboard focus it says so: the toolkit's own bars look the same either way.
class MapScrollBar : public QScrollBar {
    Q_OBJECT

public:
    using QScrollBar::QScrollBar;

    // A turn of the wheel elsewhere in the window, handled as if over this bar. True
    // when it moved the bar.
    bool turnWheel(QWheelEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvel
