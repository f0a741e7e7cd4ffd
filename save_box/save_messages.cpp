#include "save_messages.h"

#include <QMessageBox>

namespace quorvel {

namespace {

MessageBoxRunner& runner() {
    static MessageBoxRunner current = [](QMessageBox& box) { box.exec(); };
    return current;
}

}  // namespace

MessageBoxRunner setSaveMessageRunner(MessageBoxRunner next) {
    return std::exchange(runner(), std::move(next));
}

void showStopMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ProgramTitle), text,
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    runner()(box);
}

}  // namespace quorvel
