#include "screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quorvel {

namespace {

// Before a window is shown its frame is not known. This leaves more room than the
// frames of the common window managers take: a title bar, borders and a grip.
constexpr int FrameAllowanceWidth = 16;
constexpr int FrameAllowanceHeight = 48;

}  // namespace

QSize sizeFittingScreen(const QWidget& window, QSize wanted) {
    const QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return wanted;
    const QSize room = screen->availableGeometry().size() - QSize(FrameAllowanceWidth, FrameAllowanceHeight);
    return wanted.boundedTo(room.expandedTo(window.minimumSizeHint()));
}

}  // namespace quorvel
