#pragma once

#include <QApplication>

namespace quorvel {

// The application object of the program: its name, icon and fonts for every window; and
// an exception that escapes an event handler must not travel on through the event
// loop: here it becomes the fatal-error message.
class QuorvelApplication : public QApplication {
    Q_OBJECT

public:
    QuorvelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quorvel
