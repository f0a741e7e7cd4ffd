/*
 * Sets up modal message boxes and passes each to one replaceable runner, by default a blocking
 * exec. The answer is read from the box once the runner returns, so a runner must finish with the
 * box before returning.
 */
#include "message_box.h"

#include "error.h"

#include <QGuiApplication>
#include <QPushButton>

#include <utility>

namespace quorvel {

namespace {

// Returned by reference, so that setMessageBoxRunner replaces the very function later boxes use;
// one runner serves the whole process.
MessageBoxRunner& runner() {
    static MessageBoxRunner current = [](QMessageBox& box) { box.exec(); };
    return current;
}

void prepare(QMessageBox& box, QMessageBox::Icon icon, const QString& text, const QString& title) {
    box.setIcon(icon);
    box.setWindowTitle(title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(shownText(text.toStdString(), true)));
}

}  // namespace

void showMessage(QMessageBox::Icon icon, const QString& text, QWidget* parent, const QString& title) {
    QMessageBox box(parent);
    prepare(box, icon, text, title);
    box.setStandardButtons(QMessageBox::Ok);
    runner()(box);
}

bool askQuestion(const QString& text, QWidget* parent, const QString& yes, const QString& no) {
    QMessageBox box(parent);
    prepare(box, QMessageBox::Question, text, {});
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(noButton);
    box.setEscapeButton(noButton);
    runner()(box);
    // A runner that returns without any click leaves clickedButton null, which counts as no.
    return box.clickedButton() == yesButton;
}

MessageBoxRunner setMessageBoxRunner(MessageBoxRunner next) { return std::exchange(runner(), std::move(next)); }

}  // namespace quorvel
