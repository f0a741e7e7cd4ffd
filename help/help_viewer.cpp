#include "help_viewer.h"

#include "program_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QPointer<HelpViewer>& viewer() {
    static QPointer<HelpViewer> current;
    return current;
}

HelpCallObserver& observer() {
    static HelpCallObserver current;
    return current;
}

constexpr int DataBytes = 4;

QString unreadableFilePage(const QString& helpFile, const QString& reason) {
    return QStringLiteral("<h1>Help is not available</h1><p>The help file <b>%1</b> could not "
                          "be opened: %2.</p>")
        .arg(helpFile.toHtmlEscaped(), reason.toHtmlEscaped());
}

}  // namespace

HelpViewer::HelpViewer() : browser_(new QTextBrowser(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Like a help program of its own, it does not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QString::fromLatin1(HelpViewerTitle));
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 560);
}

void HelpViewer::showContents(const QString& helpFile) {
    // Read anew on every request, so the contents shown are the file's as it is now.
    QFile file(helpFile);
    if (!file.open(QIODevice::ReadOnly)) {
        browser_->setHtml(unreadableFilePage(helpFile, file.errorString()));
    } else {
        browser_->setSearchPaths({QFileInfo(helpFile).absolutePath()});
        browser_->setHtml(QString::fromUtf8(file.readAll()));
    }
    show();
    raise();
    activateWindow();
}

bool HelpViewer::removeOwner(std::int32_t owner) {
    owners_.erase(owner);
    return owners_.empty();
}

HelpViewer* openHelpViewer() { return viewer().data(); }

HelpCallObserver setHelpCallObserver(HelpCallObserver next) {
    return std::exchange(observer(), std::move(next));
}

bool WinHelp(std::int32_t owner, const std::string& helpFile, std::uint32_t command,
             const char* data) {
    if (observer())
        observer()({owner, helpFile, command, data ? std::string(data, DataBytes) : std::string()});
    switch (command) {
    case HELP_CONTENTS:
        if (!viewer()) viewer() = new HelpViewer;
        viewer()->addOwner(owner);
        viewer()->showContents(QFile::decodeName(QByteArray::fromStdString(helpFile)));
        return true;
    case HELP_QUIT:
        if (viewer() && viewer()->removeOwner(owner)) viewer()->close();
        return true;
    default:
        return false;
    }
}

}  // namespace quorvel
