#include "about_box.h"

#include "message_box.h"

namespace quorvel {

namespace {

// The version the About box has always shown, not the caption's.
constexpr const char* AboutVersion = "Quorvel v 0.20";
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
