#include "colour_key_frame.h"

#include "colour_key.h"
#include "colour_key_layout.h"
#include "twips_geometry.h"

#include <QApplication>
#include <QLabel>
#include <QKeySequence>
#include <QPushButton>

namespace quorvel {

ColourKeyFrame::ColourKeyFrame(QWidget* parent) : QGroupBox(QString::fromLatin1(KeyCaption), parent) {
    setObjectName("AltKey");
    // The key stands in front of the map on a face of its own, not the window's colour.
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    placeInTwips(this, KeyFrame);
    setAccessibleName(QStringLiteral("Colour key"));
    setAccessibleDescription(QStringLiteral("The heights each colour of the map stands for"));
    for (int row = 0; row < KeyRowCount; ++row) {
        const KeyRow& key = ColourKeyRows[static_cast<std::size_t>(row)];
        auto* label = new QLabel(QString::fromLatin1(key.caption), this);
        label->setObjectName(QString("Label1(%1)").arg(row));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeInTwips(label, keyLabel(row));

        auto* swatch = new QWidget(this);
        swatch->setObjectName(QString("Picture1(%1)").arg(row));
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, QColor(key.red, key.green, key.blue));
        swatch->setPalette(palette);
        swatch->setAutoFillBackground(true);
        // Told apart by what they stand for: "0 to -500 m colour".
        swatch->setAccessibleName(QString::fromLatin1(key.caption).simplified() + QStringLiteral(" colour"));
        placeInTwips(swatch, keySwatch(row));
    }
    hideButton_ = new QPushButton(QString::fromLatin1(KeyHideCaption), this);
    hideButton_->setObjectName("HideButton");
    // Alt+H belongs to the menu bar's Help: two owners of one key would take turns.
    // The button is pressed by a click, or by Space once Tab has given it the focus.
    hideButton_->setShortcut(QKeySequence());
    placeInTwips(hideButton_, KeyHideButton);
    hideButton_->setAccessibleDescription(QStringLiteral("Hides the colour key"));
}

}  // namespace quorvel
