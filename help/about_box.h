#pragma once

#include <QString>

class QWidget;

namespace quorvel {

// "Quorvel v 0.20", a blank line, and the credit line.
QString aboutText();

// Shows the About box and returns when it is closed.
void showAboutBox(QWidget* parent);

}  // namespace quorvel
