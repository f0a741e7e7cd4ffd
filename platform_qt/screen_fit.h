#pragma once

#include <QSize>

class QWidget;

namespace quorvel {

// The client size a top-level window that is not shown yet can take, at most wanted,
// so that with the window manager's frame it fits the available part of its screen:
// a window larger than the screen puts its buttons and scroll bars out of reach.
QSize sizeFittingScreen(const QWidget& window, QSize wanted);

}  // namespace quorvel
