#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace quorvel {

// The program's title, shown on every message box that names none of its own.
inline constexpr const char* ProgramTitle = "Quorvel";

// Shows a message box and returns when it is closed. Tests put their own runner in to
// read the box instead of waiting for a person; the previous runner is returned.
using MessageBoxRunner = std::function<void(QMessageBox&)>;
MessageBoxRunner setSaveMessageRunner(MessageBoxRunner runner);

// A stop-icon message with only an OK button under the program's title.
void showStopMessage(QWidget* parent, const QString& text);

}  // namespace quorvel
