#include "about_box.h"

#include "message_box.h"

#include "program_texts.h"
#include <QMessageBox>

namespace quorvel {

namespace {

constexpr const char* CreditLine = "Relief maps from the ETOPO5 global elevation grid.";

}  // namespace

QString aboutText() {
    return QString::fromLatin1(AboutVersion) + QLatin1String("\n\n") +
           QString::fromLatin1(CreditLine);
}

void showAboutBox(QWidget* parent) {
    showMessage(QMessageBox::NoIcon, aboutText(), parent);
}

}  // namespace quorvel
