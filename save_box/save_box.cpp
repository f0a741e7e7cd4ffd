#include "save_box.h"

#include "bmp_file.h"
#include "error.h"
#include "folders.h"
#include "maps_folder.h"
#include "qt_paths.h"
#include "save_messages.h"
#include "twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <exception>

namespace quorvel {

namespace {

struct Twips {
    int left, top, width, height;
};

// The layout as drawn up, in twips; the frame's children are placed in the frame.
constexpr int ClientWidth = 2505;
constexpr int ClientHeight = 3150;
constexpr Twips Frame1Place{60, 0, 2415, 3135};
constexpr Twips NewMapPlace{240, 240, 1935, 330};
constexpr Twips FileListPlace{240, 660, 1935, 1980};
constexpr Twips SaveitPlace{810, 2720, 810, 315};

constexpr const char* NameFontFamily = "MS Sans Serif";
constexpr double NameFontPoints = 9.75;

void place(QWidget* widget, const Twips& t) {
    widget->setGeometry(twipsToPixels(t.left), twipsToPixels(t.top), twipsToPixels(t.width),
                        twipsToPixels(t.height));
}

QFont nameFont() {
    QFont font(QString::fromLatin1(NameFontFamily));
    font.setPointSizeF(NameFontPoints);
    return font;
}

QString errorMessage(const Error& error) {
    return QString::fromStdString(errorBoxText(error));
}

}  // namespace

SaveBox::SaveBox(MapSettings& settings, const QImage& picture)
    : QDialog(nullptr), settings_(settings), picture_(picture) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SaveBox"));
    setWindowTitle(QStringLiteral("Save Map"));
    setFixedSize(twipsToPixels(ClientWidth), twipsToPixels(ClientHeight));
    createControls();
}

void SaveBox::createControls() {
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    place(Frame1, Frame1Place);

    NewMap = new QLineEdit(Frame1);
    NewMap->setObjectName(QStringLiteral("NewMap"));
    NewMap->setFont(nameFont());
    place(NewMap, NewMapPlace);

    FileList = new QListWidget(Frame1);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setFont(nameFont());
    place(FileList, FileListPlace);

    saveit = new QPushButton(QStringLiteral("&Save"), Frame1);
    saveit->setObjectName(QStringLiteral("saveit"));
    place(saveit, SaveitPlace);

    setTabOrder(saveit, NewMap);
    setTabOrder(NewMap, FileList);
    saveit->setFocus();

    connect(NewMap, &QLineEdit::textChanged, this, &SaveBox::NewMap_Change);
    connect(FileList, &QListWidget::itemClicked, this, &SaveBox::FileList_Click);
    connect(FileList, &QListWidget::itemSelectionChanged, this, &SaveBox::FileList_Click);
    connect(saveit, &QPushButton::clicked, this, &SaveBox::saveit_Click);
}

// Each step of the load that fails creates the maps folder and the load goes on with
// the next step, whatever the failure was.
template <typename Step>
void SaveBox::loadStep(Step step) {
    try {
        step();
    } catch (const std::exception&) {
        NewFolder(settings_.MapsFolder);
    }
}

void SaveBox::Form_Load() {
    std::int16_t count = 0;
    loadStep([&] { settings_.MapsFolder = mapsFolderFor(File1.path()); });
    loadStep([&] { File1.setPath(settings_.MapsFolder); });
    loadStep([&] { count = File1.count(); });
    if (count <= 0) return;
    loadStep([&] { FileList->setVisible(true); });
    loadStep([&] { FileList->clear(); });
    for (std::int16_t index = 0; index < count; ++index)
        loadStep([&] { FileList->addItem(qtName(File1.entry(index))); });
}

void SaveBox::NewFolder(const std::string& folder) {
    if (!createFolder(folder))
        showStopMessage(this, QStringLiteral("Error : Couldn't create directory !"));
}

void SaveBox::NewMap_Change(const QString& text) {
    settings_.SaveName = localName(text);
}

void SaveBox::FileList_Click() {
    const QListWidgetItem* item = FileList->currentItem();
    if (item && item->isSelected()) NewMap->setText(item->text());
}

void SaveBox::saveit_Click() {
    if (!NewMap->text().isEmpty()) {
        settings_.SaveName = mapFileName(localName(NewMap->text()));
        const std::string path = mapFilePath(settings_.MapsFolder, settings_.SaveName);
        try {
            writeBmpFile(picture_, path);
        } catch (const Error& error) {
            // Ending the program here would throw away the map on screen: say what
            // went wrong and leave the dialog as it was, to try another name or place.
            showStopMessage(this, errorMessage(error));
            return;
        }
    }
    close();
}

void SaveBox::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (event->isAccepted()) unloaded_ = true;
}

}  // namespace quorvel
