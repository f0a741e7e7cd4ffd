#pragma once

#include "map_view.h"

#include <optional>

namespace quorvel {

// The globe's centre once a drag has moved the pointer from one place to another (both
// as the globe drawn with `centre` shows them): turned by their difference, so that the
// place under the pointer follows it, north kept up. The longitude comes back within
// -180 to 180 and the latitude within the poles; a move that leaves the globe turns
// nothing.
GeoPoint turnedGlobe(GeoPoint centre, std::optional<GeoPoint> from, std::optional<GeoPoint> to);

}  // namespace quorvel
