#pragma once

#include "program_texts.h"

#include <QString>

class QWidget;

namespace quorvel {

// A stop-icon message with only an OK button under the program's title.
void showStopMessage(QWidget* parent, const QString& text);

}  // namespace quorvel
