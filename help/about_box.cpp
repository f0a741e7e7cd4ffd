#include "about_box.h"

#include <QMessageBox>

namespace quorvel {

namespace {

// The About box keeps the version it has always shown, not the window caption's.
constexpr const char* AboutVersion = "Quorvel v 0.20";
constexpr const char* CreditLine = "Relief maps from the ETOPO5 global elevation grid.";
constexpr const char* ProgramTitle = "Quorvel";

AboutBoxRunner& runner() {
    static AboutBoxRunner current = [](QMessageBox& box) { box.exec(); };
    return current;
}

}  // namespace

QString aboutText() {
    return QString::fromLatin1(AboutVersion) + QLatin1String("\n\n") +
           QString::fromLatin1(CreditLine);
}

void showAboutBox(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramTitle), aboutText(),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    runner()(box);
}

AboutBoxRunner setAboutBoxRunner(AboutBoxRunner next) {
    return std::exchange(runner(), std::move(next));
}

}  // namespace quorvel
