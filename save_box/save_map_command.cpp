#include "save_map_command.h"

#include "save_box.h"
#include "twips.h"

namespace quorvel {

namespace {

// Where the command puts the dialog, on the screen.
constexpr int SaveBoxLeft = 0;
constexpr int SaveBoxTop = 570;

}  // namespace

SaveMapCommand::SaveMapCommand(MapSettings& settings, const QImage& picture, QWidget& owner)
    : settings_(settings), picture_(picture), owner_(owner) {}

// The dialog reads the window's picture: it must not outlive it.
SaveMapCommand::~SaveMapCommand() { delete box_.data(); }

void SaveMapCommand::m_savemap_Click() {
    // A dialog that has closed but is not deleted yet counts as unloaded.
    if (!box_ || box_->unloaded()) {
        box_ = new SaveBox(settings_, picture_, &owner_);
        box_->Form_Load();
    }
    const bool wasOpen = box_->isVisible();
    // Until the window manager has framed a new dialog, the toolkit cannot tell its
    // frame from its client area, and a move right after showing it puts the client
    // area where the frame belongs. Placed before it is shown, the frame goes there,
    // and the moves after showing change nothing.
    if (!wasOpen) box_->move(twipsToPixels(SaveBoxLeft), twipsToPixels(SaveBoxTop));
    box_->show();
    box_->move(box_->x(), twipsToPixels(SaveBoxTop));
    box_->move(twipsToPixels(SaveBoxLeft), box_->y());
    if (wasOpen) {
        box_->raise();
        box_->activateWindow();
    }
}

SaveBox* SaveMapCommand::box() const { return box_ && !box_->unloaded() ? box_.data() : nullptr; }

}  // namespace quorvel
