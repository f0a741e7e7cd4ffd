#pragma once

#include <QScrollBar>

namespace quorvel {

// A scroll bar of the window. The toolkit's horizontal bar takes Left for a step to
// the right and Right for one to the left; here the arrows go the way they point.
class MapScrollBar : public QScrollBar {
    Q_OBJECT

public:
    using QScrollBar::QScrollBar;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quorvel
