#pragma once

#include "map_settings.h"

#include <QImage>
#include <QPointer>

class QWidget;

namespace quorvel {

class SaveBox;

// The Save Map command of the map window: shows the save dialog, loading it first when
// it is not loaded, and places it. The dialog reads the picture, never changes it.
class SaveMapCommand {
public:
    // owner: the window the dialog stays in front of; menus: the part of it the dialog
    // must leave in sight.
    SaveMapCommand(MapSettings& settings, const QImage& picture, QWidget& owner, const QWidget& menus);
    ~SaveMapCommand();

    // Save Map (m_savemap_Click).
    void showDialog();
    // The open dialog, or null when it is not loaded.
    SaveBox* box() const;

private:
    QPoint place() const;

    MapSettings& settings_;
    const QImage& picture_;
    QWidget& owner_;
    const QWidget& menus_;
    QPointer<SaveBox> box_;
};

}  // namespace quorvel
