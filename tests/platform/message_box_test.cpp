#include "message_box.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace quorvel {
namespace {

// A message box shows a file's name or content whole: a NUL in it once ended the text
// there, and an escape or other control character showed as nothing or as a box. Line
// breaks of the message's own stay.
TEST(MessageBox, ShowsControlCharactersEscapedAndTheWholeText) {
    QString shown;
    const MessageBoxRunner previous = setMessageBoxRunner([&](QMessageBox& box) {
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        shown = label ? label->text() : box.text();
    });
    const QString text = QStringLiteral("Cannot read grid.cpt:\nline 3: ") + QChar(u'\0') + QStringLiteral("\x1b[2J after");
    showMessage(QMessageBox::Warning, text, nullptr);
    setMessageBoxRunner(previous);
    EXPECT_EQ(shown.toStdString(), "Cannot read grid.cpt:\nline 3: \\x00\\x1b[2J after");
}

}  // namespace
}  // namespace quorvel
