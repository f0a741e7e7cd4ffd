#pragma once

#include <QFont>

namespace quorvel {

// The program's font at that size: the family every window of the program asks for.
QFont programFont(qreal points);

// Where the family is missing, the narrow sans faces drawn to its measure stand in,
// rather than the system's default, which is too wide for the key's captions. Once,
// when the application starts.
void substituteProgramFont();

}  // namespace quorvel
