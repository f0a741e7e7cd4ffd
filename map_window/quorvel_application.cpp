#include "quorvel_application.h"

#include "fatal_error.h"
#include "program_font.h"
#include "window_icon.h"

#include <QWidget>
#include <QWindow>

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
    const bool popupHides = event->type() == QEvent::Hide && receiver->isWidgetType() &&
                            static_cast<QWidget*>(receiver)->windowType() == Qt::Popup;
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    if (popupHides) activateFocusWindow();
    return handled;
}

// While a popup is open, the toolkit takes the activation of another window for a
// stray focus event and ignores it. A popup that outlives the dialog it belongs to
// (the file dialog's list of completions, still open when Return accepts the typed
// name) thus leaves no window active when it closes, though the window manager has
// given the focus back to the window below; and an inactive window shows no tooltips,
// so the map's readout stayed away until some menu came and went.
void QuorvelApplication::activateFocusWindow() {
    if (activePopupWidget()) return;
    // A menu keeps the focus while it hides; the window manager hands it back soon
    // after, and the toolkit then activates the window itself.
    QWindow* focus = focusWindow();
    if (!focus || !focus->isVisible()) return;
    QWidget* focused = QWidget::find(focus->winId());
    if (focused && focused->isWindow() && focused->windowType() != Qt::Popup && activeWindow() != focused)
        setActiveWindow(focused);
}

}  // namespace quorvel
