#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

// Every message box of the program is one of these two: modal, returning when it is
// closed, titled with the application's name unless the message has a title of its
// own, and its text always plain, so that a file or folder name is never read as markup,
// its control characters shown escaped (see shownText), so that none cuts it short.

// A message with an OK button.
void showMessage(QMessageBox::Icon icon, const QString& text, QWidget* parent, const QString& title = {});

// A question with two answers: true for yes. No is the default, and Escape or closing
// the box answers it.
bool askQuestion(const QString& text, QWidget* parent, const QString& yes, const QString& no);

// Tests put their own runner in to read each box instead of waiting for a person; the
// previous runner is returned.
using MessageBoxRunner = std::function<void(QMessageBox&)>;
MessageBoxRunner setMessageBoxRunner(MessageBoxRunner runner);

}  // namespace quorvel
