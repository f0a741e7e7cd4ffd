#include "quorvel_application.h"

#include "fatal_error.h"
#include "window_icon.h"

#include <QFont>

namespace quorvel {

namespace {

// The program's title: the application's name, and so the title of every message box
// that names none of its own.
constexpr const char* ProgramTitle = "Quorvel";

}  // namespace

QuorvelApplication::QuorvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(ProgramTitle));
    setWindowIcon(globeIcon());
    // Where the family is missing, prefer the narrow sans faces drawn to its measure
    // over the system's default, which is too wide for the key's captions.
    QFont::insertSubstitutions("MS Sans Serif",
                               {"Microsoft Sans Serif", "Liberation Sans", "Arial", "Nimbus Sans", "Helvetica"});
}

bool QuorvelApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace quorvel
