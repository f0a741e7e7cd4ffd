#pragma once

#include "map_settings.h"
#include "message_box.h"
#include "save_box.h"
#include "save_map_command.h"
#include "temp_folder.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::test {

// A picture whose every pixel differs from its neighbours, so a shifted row, a lost
// padding byte or a swapped channel shows.
QImage patternPicture(int width, int height);

struct ShownMessage {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// A current folder of its own, a picture, the Save Map command with a window to own
// the dialog, the message boxes it would have shown, and the questions it asked with
// the answer each got.
class SaveBoxTest : public testing::Test {
protected:
    SaveBoxTest();
    ~SaveBoxTest() override;

    SaveBox* open();
    QLineEdit* nameBox() const;
    QListWidget* fileList() const;
    QPushButton* saveButton() const;
    std::vector<std::string> listed() const;
    void typeAndSave(const QString& name);
    // Lets the closed dialog be deleted, as the event loop would.
    static void deleteClosed();

    std::filesystem::path mapsFolder() const { return folder_.path() / "Maps"; }
    std::vector<std::string> mapsFolderFiles() const;

    TempFolder folder_;
    MapSettings settings_;
    QImage picture_;
    QWidget owner_;
    QWidget* menus_ = new QWidget(&owner_);
    SaveMapCommand command_{settings_, picture_, owner_, *menus_};
    std::vector<ShownMessage> messages_;
    std::vector<ShownMessage> questions_;
    // How a question is answered: the button of this role is clicked, or the key
    // pressed when it is Escape.
    QMessageBox::ButtonRole answer_ = QMessageBox::AcceptRole;
    bool answerWithEscape_ = false;

private:
    std::filesystem::path previousFolder_;
    MessageBoxRunner previousRunner_;
};

}  // namespace quorvel::test
