#pragma once

#include <QApplication>

namespace quorvel {

// The application object of the program: its name, icon and fonts for every window; and
// an exception that escapes an event handler must not travel on through the event
// loop: here it becomes the fatal-error message; and the window that has the focus is
// the active one once the last popup has closed.
class QuorvelApplication : public QApplication {
    Q_OBJECT

public:
    QuorvelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Makes the window that has the focus the active one, when the toolkit has not.
    void activateFocusWindow();
};

}  // namespace quorvel
