#pragma once

#include <QString>

namespace quorvel {

// Text, such as a file's name, as a menu entry or a frame's title is to show it: an
// ampersand there would mark an access key and vanish.
inline QString asCaptionText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace quorvel
