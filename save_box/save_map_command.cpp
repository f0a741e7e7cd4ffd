#include "save_map_command.h"

#include "save_box.h"
#include "twips.h"

#include <QScreen>

#include <algorithm>

namespace quorvel {

namespace {

// Where the command puts the dialog, on the screen.
constexpr int SaveBoxLeft = 0;
constexpr int SaveBoxTop = 570;

}  // namespace

SaveMapCommand::SaveMapCommand(MapSettings& settings, const QImage& picture, QWidget& owner, const QWidget& menus)
    : settings_(settings), picture_(picture), owner_(owner), menus_(menus) {}

// The dialog reads the window's picture: it must not outlive it.
SaveMapCommand::~SaveMapCommand() { delete box_.data(); }

// The frame's corner: at 0, 570 twips, unless the dialog would cover the menu bar
// there, as it does where the bar wraps onto a second row (with the progress and Save
// Map on it): then just below the bar's last row. Always on the screen.
QPoint SaveMapCommand::place() const {
    QPoint corner(twipsToPixels(SaveBoxLeft), twipsToPixels(SaveBoxTop));
    const QSize frame = box_->frameGeometry().size();
    const QRect menus(menus_.mapToGlobal(QPoint(0, 0)), menus_.size());
    if (menus_.isVisible() && QRect(corner, frame).intersects(menus)) corner.setY(menus.bottom() + 1);
    if (const QScreen* screen = owner_.screen()) {
        const QRect room = screen->availableGeometry();
        corner.setX(std::clamp(corner.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
        corner.setY(std::clamp(corner.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    }
    return corner;
}

void SaveMapCommand::showDialog() {
    // A dialog that has closed but is not deleted yet counts as unloaded.
    if (!box_ || box_->unloaded()) {
        box_ = new SaveBox(settings_, picture_, &owner_);
        box_->listMapsFolder();
    }
    const bool wasOpen = box_->isVisible();
    // Until the window manager has framed a new dialog, the toolkit cannot tell its
    // frame from its client area, and a move right after showing it puts the client
    // area where the frame belongs. Placed before it is shown, the frame goes there,
    // and the moves after showing change nothing.
    if (!wasOpen) box_->move(place());
    box_->show();
    const QPoint corner = place();
    box_->move(box_->x(), corner.y());
    box_->move(corner.x(), box_->y());
    if (wasOpen) {
        box_->raise();
        box_->activateWindow();
    }
}

SaveBox* SaveMapCommand::box() const { return box_ && !box_->unloaded() ? box_.data() : nullptr; }

}  // namespace quorvel
