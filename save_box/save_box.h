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

    // Works out the maps folder, creating it when missing, and lists what it holds
    // (Form_Load). Runs once, before the dialog is first shown.
    void listMapsFolder();
    // True once the dialog has closed; it is then only waiting to be deleted.
    bool unloaded() const noexcept { return unloaded_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMapsFolder(const std::string& folder);  // NewFolder
    void keepTypedName(const QString& text);            // NewMap_Change
    void takeListedName();                              // FileList_Click
    void saveMap();                                     // saveit_Click
    void createControls();
    template <typename Step>
    void loadStep(Step step);
    bool mayReplace(const std::string& path);

    MapSettings& settings_;
    const QImage& picture_;
    FolderFileList folderFiles_;              // File1
    QFrame* frame_ = nullptr;                 // Frame1
    QLineEdit* nameBox_ = nullptr;            // NewMap
    QListWidget* fileList_ = nullptr;         // FileList
    QPushButton* saveButton_ = nullptr;       // saveit
    bool unloaded_ = false;
};

}  // namespace quorvel
