#pragma once

#include "folder_file_list.h"
#include "map_settings.h"

#include <QDialog>
#include <QImage>

class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvel {

// The Save Map dialog: works out the maps folder when it is loaded, creates it when
// missing, lists what it holds and writes the map picture under the name typed or
// picked, asking first before it replaces a map. It reads the picture and never changes
// it. Modeless, it stays in front of its owner, the map's window. It deletes itself
// when it closes.
class SaveBox : public QDialog {
    Q_OBJECT

public:
    SaveBox(MapSettings& settings, const QImage& picture, QWidget* owner);

    // Runs once, before the dialog is first shown.
    void Form_Load();
    // True once the dialog has closed; it is then only waiting to be deleted.
    bool unloaded() const noexcept { return unloaded_; }

    void NewFolder(const std::string& folder);
    void NewMap_Change(const QString& text);
    void FileList_Click();
    void saveit_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    template <typename Step>
    void loadStep(Step step);
    bool mayReplace(const std::string& path);

    MapSettings& settings_;
    const QImage& picture_;
    FolderFileList file1_;
    QFrame* frame1_ = nullptr;
    QLineEdit* newMap_ = nullptr;
    QListWidget* fileList_ = nullptr;
    QPushButton* saveit_ = nullptr;
    bool unloaded_ = false;
};

}  // namespace quorvel
