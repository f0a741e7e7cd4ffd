#pragma once

#include <QGroupBox>

class QPushButton;

namespace quorvel {

// The colour key of the banded schemes: thirteen captions with their swatches and a
// Hide button, laid out in twips like the rest of the window.
class ColourKeyFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit ColourKeyFrame(QWidget* parent);

    QPushButton* hideButton() const noexcept { return hideButton_; }

private:
    QPushButton* hideButton_;
};

}  // namespace quorvel
