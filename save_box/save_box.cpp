#include "save_box.h"

#include "bmp_file.h"
#include "error.h"
#include "folders.h"
#include "maps_folder.h"
#include "message_box.h"
#include "program_font.h"
#include "qt_paths.h"
#include "twips_geometry.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <exception>
#include <filesystem>
#include <system_error>

namespace quorvel {

namespace {

// The layout as drawn up, in twips; the frame's children are placed in the frame.
constexpr int ClientWidth = 2505;
constexpr int ClientHeight = 3150;
constexpr TwipsRect FramePlace{60, 0, 2415, 3135};
constexpr TwipsRect NameBoxPlace{240, 240, 1935, 330};
constexpr TwipsRect FileListPlace{240, 660, 1935, 1980};
constexpr TwipsRect SaveButtonPlace{810, 2720, 810, 315};

constexpr double NameFontPoints = 9.75;

QString errorMessage(const Error& error) {
    return QString::fromStdString(errorBoxText(error));
}

}  // namespace

// A dialog of its owner, so the window manager keeps it in front of the map's window:
// a click on the map would otherwise bury it where nothing shows it is still open. Its
// size is fixed, so it asks for no maximise button, nor a minimise button: with the
// close box alone its caption fits the frame, where the window manager draws only the
// buttons asked for.
SaveBox::SaveBox(MapSettings& settings, const QImage& picture, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      settings_(settings),
      picture_(picture) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SaveBox"));
    setWindowTitle(QStringLiteral("Save Map"));
    setFixedSize(twipsToPixels(ClientWidth), twipsToPixels(ClientHeight));
    createControls();
}

void SaveBox::createControls() {
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("Frame1"));
    frame_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    placeInTwips(frame_, FramePlace);

    nameBox_ = new QLineEdit(frame_);
    nameBox_->setObjectName(QStringLiteral("NewMap"));
    nameBox_->setFont(programFont(NameFontPoints));
    placeInTwips(nameBox_, NameBoxPlace);

    fileList_ = new QListWidget(frame_);
    fileList_->setObjectName(QStringLiteral("FileList"));
    fileList_->setFont(programFont(NameFontPoints));
    placeInTwips(fileList_, FileListPlace);

    saveButton_ = new QPushButton(QStringLiteral("&Save"), frame_);
    saveButton_->setObjectName(QStringLiteral("saveit"));
    placeInTwips(saveButton_, SaveButtonPlace);

    setTabOrder(saveButton_, nameBox_);
    setTabOrder(nameBox_, fileList_);
    // The name comes first: typed into a dialog whose focus was on Save, "my map" would
    // press Save with its blank and write nothing.
    nameBox_->setFocus();

    nameBox_->setAccessibleName(QStringLiteral("Map name"));
    nameBox_->setAccessibleDescription(
        QStringLiteral("The name the map is saved under in the Maps folder; .BMP is added unless the name has it"));
    fileList_->setAccessibleName(QStringLiteral("Files in the Maps folder"));
    fileList_->setAccessibleDescription(QStringLiteral("Choosing a file puts its name in the name box"));
    saveButton_->setAccessibleDescription(QStringLiteral("Saves the map under the name and closes the dialog"));

    connect(nameBox_, &QLineEdit::textChanged, this, &SaveBox::keepTypedName);
    connect(fileList_, &QListWidget::itemClicked, this, &SaveBox::takeListedName);
    connect(fileList_, &QListWidget::itemSelectionChanged, this, &SaveBox::takeListedName);
    connect(saveButton_, &QPushButton::clicked, this, &SaveBox::saveMap);
}

// Each step of the load that fails creates the maps folder and the load goes on with
// the next step, whatever the failure was.
template <typename Step>
void SaveBox::loadStep(Step step) {
    try {
        step();
    } catch (const std::exception&) {
        createMapsFolder(settings_.MapsFolder);
    }
}

void SaveBox::listMapsFolder() {
    std::int16_t count = 0;
    loadStep([&] { settings_.MapsFolder = mapsFolderFor(folderFiles_.path()); });
    bool listed = false;
    loadStep([&] {
        folderFiles_.setPath(settings_.MapsFolder);
        listed = true;
    });
    // The maps folder the step above had to make is listed once made: empty, not the
    // folder it was made in. One that cannot be listed even so lists nothing.
    if (!listed) {
        try {
            folderFiles_.setPath(settings_.MapsFolder);
        } catch (const std::exception&) {
            return;
        }
    }
    loadStep([&] { count = folderFiles_.count(); });
    if (count <= 0) return;
    loadStep([&] { fileList_->setVisible(true); });
    loadStep([&] { fileList_->clear(); });
    for (std::int16_t index = 0; index < count; ++index)
        loadStep([&] { fileList_->addItem(qtName(folderFiles_.entry(index))); });
}

void SaveBox::createMapsFolder(const std::string& folder) {
    if (!createFolder(folder))
        showMessage(QMessageBox::Critical, QStringLiteral("Error : Couldn't create directory !"), this);
}

void SaveBox::keepTypedName(const QString& text) {
    settings_.SaveName = localName(text);
}

void SaveBox::takeListedName() {
    const QListWidgetItem* item = fileList_->currentItem();
    if (item && item->isSelected()) nameBox_->setText(item->text());
}

// A map already saved under the name is replaced only when the user says so; Escape,
// or closing the question, keeps it.
bool SaveBox::mayReplace(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return true;
    return askQuestion(QStringLiteral("%1 already exists in the Maps folder.\nDo you want to replace it?")
                           .arg(qtName(settings_.SaveName)),
                       this, QStringLiteral("&Replace"), QStringLiteral("&Keep"));
}

void SaveBox::saveMap() {
    if (!nameBox_->text().isEmpty()) {
        settings_.SaveName = mapFileName(localName(nameBox_->text()));
        const std::string path = mapFilePath(settings_.MapsFolder, settings_.SaveName);
        if (!mayReplace(path)) return;
        try {
            writeBmpFile(picture_, path);
        } catch (const BmpFileError& error) {
            // Ending the program here would throw away the map on screen: say what
            // went wrong, and where, and leave the dialog as it was, to try another
            // name or place.
            showMessage(QMessageBox::Critical, errorMessage(error) + QLatin1Char('\n') + qtName(error.detail()), this);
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
