#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace quorvel {

// "Quorvel v 0.20", a blank line, and the credit line.
QString aboutText();

// Shows the About box and returns when it is closed.
void showAboutBox(QWidget* parent);

// Shows a message box and returns when it is closed. Tests put their own runner in to
// read the box instead of waiting for a person; the previous runner is returned.
using AboutBoxRunner = std::function<void(QMessageBox&)>;
AboutBoxRunner setAboutBoxRunner(AboutBoxRunner runner);

}  // namespace quorvel
