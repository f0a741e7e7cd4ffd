#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolBar;

namespace quorvel {

// The help commands the program gives.
inline constexpr std::uint32_t HELP_QUIT = 2;
inline constexpr std::uint32_t HELP_CONTENTS = 3;

// The program's help service, shaped as a call with an owner window, a help file, a
// command and a data value (the address of a four-byte text, which the viewer does not
// use). HELP_CONTENTS opens the viewer on the file's contents, HELP_QUIT tells it the
// owner no longer needs it. The result says whether the request was carried out.
bool WinHelp(std::int32_t owner, const std::string& helpFile, std::uint32_t command,
             const char* data);

// One request as it reached the help service, for tests to see what was asked.
struct HelpCall {
    std::int32_t owner;
    std::string helpFile;
    std::uint32_t command;
    std::string data;  // the four bytes at the data address
};
using HelpCallObserver = std::function<void(const HelpCall&)>;
// Sees every request before the viewer acts on it; returns the previous observer.
HelpCallObserver setHelpCallObserver(HelpCallObserver observer);

// The help window: a modeless window of the program showing a help file's text, or,
// when the file cannot be read, what kept it from being read. Links are followed as in
// a browser, with Back and Forward (Alt+Left, Alt+Right); Find (Ctrl+F) looks for a
// word, F3 and Shift+F3 for the next and previous place; Escape closes the find bar,
// or else the window.
class HelpViewer : public QWidget {
    Q_OBJECT

public:
    HelpViewer();

    void showContents(const QString& helpFile);
    void addOwner(std::int32_t owner) { owners_.insert(owner); }
    // True when no owner is left.
    bool removeOwner(std::int32_t owner);

    QTextBrowser* browser() const { return browser_; }
    QLineEdit* findBox() const { return findBox_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* addCommand(const QString& caption, const QList<QKeySequence>& keys, const QString& description);
    void openFind();
    void closeFind();
    void find(bool backwards);

    QToolBar* commands_;
    QTextBrowser* browser_;
    QWidget* findBar_;
    QLineEdit* findBox_;
    QLabel* findResult_;
    std::set<std::int32_t> owners_;
};

// The viewer while it is open, or null.
HelpViewer* openHelpViewer();

}  // namespace quorvel
