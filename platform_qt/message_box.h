#pragma once

#include <functional>

class QMessageBox;

namespace quorvel {

// Every message box of the program is shown through here: modal, returning when it is
// closed. Tests put their own runner in to read each box instead of waiting for a
// person; the previous runner is returned.
using MessageBoxRunner = std::function<void(QMessageBox&)>;
void runMessageBox(QMessageBox& box);
MessageBoxRunner setMessageBoxRunner(MessageBoxRunner runner);

}  // namespace quorvel
