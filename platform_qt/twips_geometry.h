#pragma once

#include "twips.h"

#include <QWidget>

namespace quorvel {

// Where a layout drawn up in twips reaches the window: the one conversion to pixels.
inline void placeInTwips(QWidget* widget, const TwipsRect& place) {
    widget->setGeometry(twipsToPixels(place.left), twipsToPixels(place.top), twipsToPixels(place.width),
                        twipsToPixels(place.height));
}

}  // namespace quorvel
