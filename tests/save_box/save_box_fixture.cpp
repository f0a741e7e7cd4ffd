/*
 * Drives the Save Map dialog through simulated keys and clicks, inside a temporary current folder
 * and with message boxes caught by a runner. The constructor swaps in the folder and the runner,
 * and the destructor puts both back. A test opens the dialog, types and saves, then calls
 * deleteClosed before opening another.
 */
#include "save_box_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>

#include <algorithm>

namespace quorvel::test {

QImage patternPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (y * 5 + x / 3) & 0xFF, (x ^ y) & 0xFF));
    return image;
}

// At three bytes per pixel, 641 pixels take 1923 bytes, which is no multiple of four, so a 24-bit
// BMP row needs a padding byte.
SaveBoxTest::SaveBoxTest() : picture_(patternPicture(641, 320)) {
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    previousRunner_ = setMessageBoxRunner([this](QMessageBox& box) {
        const ShownMessage shown{box.icon(), box.windowTitle(), box.text(), box.standardButtons()};
        // Plain messages are recorded without being shown, so nothing waits for a user.
        if (box.icon() != QMessageBox::Question) {
            messages_.push_back(shown);
            return;
        }
        questions_.push_back(shown);
        box.show();
        if (answerWithEscape_) {
            QTest::keyClick(&box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box.buttons())
            if (box.buttonRole(button) == answer_) button->click();
    });
}

SaveBoxTest::~SaveBoxTest() {
    // The runner captures this, so it must be gone before the object is.
    setMessageBoxRunner(previousRunner_);
    std::filesystem::current_path(previousFolder_);
}

SaveBox* SaveBoxTest::open() {
    command_.showDialog();
    return command_.box();
}

// These lookups go by object name and need an open dialog, since box() is null once it has closed.
QLineEdit* SaveBoxTest::nameBox() const {
    return command_.box()->findChild<QLineEdit*>(QStringLiteral("NewMap"));
}
QListWidget* SaveBoxTest::fileList() const {
    return command_.box()->findChild<QListWidget*>(QStringLiteral("FileList"));
}
QPushButton* SaveBoxTest::saveButton() const {
    return command_.box()->findChild<QPushButton*>(QStringLiteral("saveit"));
}

std::vector<std::string> SaveBoxTest::listed() const {
    std::vector<std::string> names;
    for (int i = 0; i < fileList()->count(); ++i)
        names.push_back(fileList()->item(i)->text().toStdString());
    return names;
}

void SaveBoxTest::typeAndSave(const QString& name) {
    QTest::keyClicks(nameBox(), name);
    QTest::mouseClick(saveButton(), Qt::LeftButton);
}

// deleteLater only posts an event, and no event loop runs in a test to deliver it.
void SaveBoxTest::deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

std::vector<std::string> SaveBoxTest::mapsFolderFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mapsFolder()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so sorting makes exact comparisons possible.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quorvel::test
