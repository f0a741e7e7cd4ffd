/*
 * Shows the help file in one window shared by the whole program and carries out the requests that
 * reach WinHelp. A contents request creates the window if none is open, adds the caller to its set
 * of owners and loads the file. A quit request takes the caller out of the set and closes the
 * window once the set is empty. Closing destroys the window and its owners with it, and the shared
 * guarded pointer then turns null, so a later contents request starts afresh.
 */
#include "help_viewer.h"

#include "screen_fit.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The one viewer of the program. QPointer goes back to null by itself when the window is
// destroyed, so callers test it instead of keeping a pointer of their own.
QPointer<HelpViewer>& viewer() {
    static QPointer<HelpViewer> current;
    return current;
}

HelpCallObserver& observer() {
    static HelpCallObserver current;
    return current;
}

// WinHelp copies this many bytes from a data pointer that is not null, zeros included, so the
// caller must supply at least four readable bytes.
constexpr int DataBytes = 4;

constexpr const char* HelpViewerTitle = "Quorvel Help";

// The viewer's own size, or less on a smaller screen.
constexpr int ViewerWidth = 640;
constexpr int ViewerHeight = 560;

// Both texts are escaped so that a name such as "a<b" shows as written and is not read as markup.
// The two-argument form of arg fills both places in one pass, so a "%2" inside the file name stays
// as it is.
QString unreadableFilePage(const QString& helpFile, const QString& reason) {
    return QStringLiteral("<h1>Help is not available</h1><p>The help file <b>%1</b> could not "
                          "be opened: %2.</p>")
        .arg(helpFile.toHtmlEscaped(), reason.toHtmlEscaped());
}

}  // namespace

// The find bar has to be created before the box and the label, which take it as their parent.
// Members are set up in the order the class declares them, so that order matters too.
HelpViewer::HelpViewer()
    : commands_(new QToolBar(this)),
      browser_(new QTextBrowser(this)),
      findBar_(new QWidget(this)),
      findBox_(new QLineEdit(findBar_)),
      findResult_(new QLabel(findBar_)) {
    // The window is created with new and has no parent, so closing it is what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Like a help program of its own, it does not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QString::fromLatin1(HelpViewerTitle));
    browser_->setOpenExternalLinks(true);
    browser_->setAccessibleName(QStringLiteral("Help text"));

    commands_->setObjectName(QStringLiteral("helpCommands"));
    commands_->setAccessibleName(QStringLiteral("Help commands"));
    QAction* back = addCommand(QStringLiteral("Back"), {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)},
                               QStringLiteral("Goes back to the place shown before"));
    QAction* forward =
        addCommand(QStringLiteral("Forward"), {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
                   QStringLiteral("Goes forward again"));
    QAction* contents = addCommand(QStringLiteral("Contents"), {QKeySequence(Qt::ALT | Qt::Key_Home)},
                                   QStringLiteral("Goes to the contents at the top"));
    QAction* findCommand =
        addCommand(QStringLiteral("Find"), QKeySequence::keyBindings(QKeySequence::Find), QStringLiteral("Finds a word"));
    // There is no history yet. From here on the browser's own signals switch the two commands on
    // and off.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(contents, &QAction::triggered, browser_, &QTextBrowser::home);
    connect(findCommand, &QAction::triggered, this, &HelpViewer::openFind);

    // The find bar, below the text, shown by Find.
    findBar_->setObjectName(QStringLiteral("findBar"));
    findBox_->setObjectName(QStringLiteral("findBox"));
    findBox_->setAccessibleName(QStringLiteral("Find"));
    findBox_->setAccessibleDescription(QStringLiteral("The word to look for in the help text"));
    findResult_->setObjectName(QStringLiteral("findResult"));
    auto* findLabel = new QLabel(QStringLiteral("F&ind:"), findBar_);
    findLabel->setBuddy(findBox_);
    auto* previous = new QPushButton(QStringLiteral("&Previous"), findBar_);
    auto* next = new QPushButton(QStringLiteral("&Next"), findBar_);
    previous->setAutoDefault(false);
    next->setAutoDefault(false);
    auto* findRow = new QHBoxLayout(findBar_);
    findRow->setContentsMargins(6, 3, 6, 3);
    findRow->addWidget(findLabel);
    findRow->addWidget(findBox_, 1);
    findRow->addWidget(previous);
    findRow->addWidget(next);
    findRow->addWidget(findResult_);
    findBar_->hide();
    // These two actions have no button. Adding them to the window is what makes their shortcuts
    // work, even while the find bar is hidden; they then search for whatever the box last held.
    auto* findNext = new QAction(this);
    findNext->setShortcuts(QKeySequence::FindNext);
    auto* findPrevious = new QAction(this);
    findPrevious->setShortcuts(QKeySequence::FindPrevious);
    addAction(findNext);
    addAction(findPrevious);
    auto searchOn = [this] { find(false); };
    auto searchBack = [this] { find(true); };
    connect(findNext, &QAction::triggered, this, searchOn);
    connect(findPrevious, &QAction::triggered, this, searchBack);
    connect(next, &QPushButton::clicked, this, searchOn);
    connect(previous, &QPushButton::clicked, this, searchBack);
    connect(findBox_, &QLineEdit::returnPressed, this, searchOn);
    // While the word is typed, the place found grows with it.
    connect(findBox_, &QLineEdit::textEdited, this, [this] {
        // The cursor goes back to the start of the present match before searching. With "ma"
        // selected and "p" typed, the search for "map" can then match at the same spot; from the
        // end of the selection it would skip to a later one.
        QTextCursor from = browser_->textCursor();
        from.setPosition(from.selectionStart());
        browser_->setTextCursor(from);
        find(false);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(commands_);
    layout->addWidget(browser_, 1);
    layout->addWidget(findBar_);
    resize(sizeFittingScreen(*this, {ViewerWidth, ViewerHeight}));
    // The text takes the keys first: arrows and Page Up/Down scroll it, Tab goes
    // from link to link and Return follows one.
    browser_->setFocus(Qt::OtherFocusReason);
}

// Adds a toolbar command with its shortcuts. The tooltip names only the first key in the list, for
// example "Finds a word (Ctrl+F)", though all of them work.
QAction* HelpViewer::addCommand(const QString& caption, const QList<QKeySequence>& keys, const QString& description) {
    QAction* command = commands_->addAction(caption);
    command->setShortcuts(keys);
    const QString key = keys.isEmpty() ? QString() : keys.front().toString(QKeySequence::NativeText);
    command->setToolTip(QStringLiteral("%1 (%2)").arg(description, key));
    if (QWidget* button = commands_->widgetForAction(command)) {
        button->setAccessibleName(caption);
        button->setAccessibleDescription(description);
    }
    return command;
}

void HelpViewer::openFind() {
    findBar_->show();
    findBox_->setFocus(Qt::ShortcutFocusReason);
    findBox_->selectAll();
}

void HelpViewer::closeFind() {
    findBar_->hide();
    browser_->setFocus(Qt::OtherFocusReason);
}

// Searches from the text cursor. A match becomes the selection, so the next call carries on from
// it. An empty word only clears the last message.
void HelpViewer::find(bool backwards) {
    const QString word = findBox_->text();
    findResult_->clear();
    if (word.isEmpty()) return;
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (browser_->find(word, flags)) return;
    // Round again from the other end, as far as where this search began.
    const QTextCursor before = browser_->textCursor();
    // The second search works on a copy of the cursor moved to the far end: the start when going
    // forward, the end when going back. If that finds nothing as well, the saved cursor is
    // restored, so the reader keeps both place and selection.
    QTextCursor end = before;
    end.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    browser_->setTextCursor(end);
    if (browser_->find(word, flags)) return;
    browser_->setTextCursor(before);
    findResult_->setText(QStringLiteral("Not found"));
}

void HelpViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // What counts is where the focus is, not just whether the bar is showing: with the bar
        // open but the focus in the text, Escape closes the whole window.
        if (findBar_->isVisible() && findBar_->isAncestorOf(focusWidget()))
            closeFind();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpViewer::showContents(const QString& helpFile) {
    // Read anew on every request, so the contents shown are the file's as it is now.
    QFile file(helpFile);
    // Opening the file here only tests that it can be read and obtains the reason if not; the
    // browser loads it again by its address.
    if (!file.open(QIODevice::ReadOnly)) {
        browser_->clearHistory();
        browser_->setHtml(unreadableFilePage(helpFile, file.errorString()));
    } else {
        file.close();
        const QUrl contents = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
        // Setting a source that is already shown would not read the file again, hence the reload.
        // The fragment is left out of the comparison, so a reader who followed a link within the
        // file still counts as being in it, and setSource then leads back to the top.
        if (browser_->source().adjusted(QUrl::RemoveFragment) == contents) {
            browser_->reload();
            if (browser_->source() != contents) browser_->setSource(contents, QTextDocument::HtmlResource);
        } else {
            browser_->clearHistory();
            // The type is stated because the file name's ending, .HLP, does not tell the browser
            // that the content is HTML.
            browser_->setSource(contents, QTextDocument::HtmlResource);
        }
    }
    // An open viewer may lie behind other windows, so it is raised and activated as well as shown.
    show();
    raise();
    activateWindow();
}

// Removing an owner that is not in the set changes nothing, and the result still tells whether the
// set is empty.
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
    // The observer is told of unknown commands too, and a null data pointer reaches it as an empty
    // string.
    if (observer())
        observer()({owner, helpFile, command, data ? std::string(data, DataBytes) : std::string()});
    switch (command) {
    case HELP_CONTENTS:
        if (!viewer()) viewer() = new HelpViewer;
        viewer()->addOwner(owner);
        viewer()->showContents(QFile::decodeName(QByteArray::fromStdString(helpFile)));
        return true;
    case HELP_QUIT:
        // With no viewer open there is nothing to do, and the request still counts as carried out.
        if (viewer() && viewer()->removeOwner(owner)) viewer()->close();
        return true;
    default:
        return false;
    }
}

}  // namespace quorvel
