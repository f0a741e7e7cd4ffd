#include "quorvel_application.h"

#include "fatal_error.h"
#include "program_font.h"
#include "window_icon.h"


namespace quorvel {

namespace {

// The program's title: the application's name, and so the title of every message box
// that names none of its own.
constexpr const char* ProgramTitle = "Quorvel";

}  // namespace

QuorvelApplication::QuorvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(ProgramTitle));
    setWindowIcon(globeIcon());
    substituteProgramFont();
}

bool QuorvelApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace quorvel
