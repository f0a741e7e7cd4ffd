#include "quorvel_application.h"

#include "fatal_error.h"
#include "program_texts.h"
#include "window_icon.h"

namespace quorvel {

QuorvelApplication::QuorvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(ProgramTitle));
    setWindowIcon(globeIcon());
}

bool QuorvelApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace quorvel
