/*
 * Hands a stop box to runMessageBox.
 */
#include "save_messages.h"

#include "message_box.h"

#include <QMessageBox>

namespace quorvel {

void showStopMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ProgramTitle), text,
                    QMessageBox::Ok, parent);
    // Otherwise Qt may render text that looks like markup as rich text.
    box.setTextFormat(Qt::PlainText);
    runMessageBox(box);
}

}  // namespace quorvel
