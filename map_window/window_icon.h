#pragma once

#include <QIcon>

namespace quorvel {

// The program's own icon: a small globe, drawn rather than loaded so nothing can be
// missing at run time.
QIcon globeIcon();

}  // namespace quorvel
