#pragma once

#include <optional>

namespace quorvel {

// A place on the globe, in degrees east and north.
struct GlobePlace {
    double longitude = 0.0, latitude = 0.0;
};

// The globe's centre once a drag has moved the pointer from one place to another (both
// as the globe drawn with `centre` shows them): turned by their difference, so that the
// place under the pointer follows it, north kept up. The longitude comes back within
// -180 to 180 and the latitude within the poles; a move that leaves the globe turns
// nothing.
GlobePlace turnedGlobe(GlobePlace centre, std::optional<GlobePlace> from, std::optional<GlobePlace> to);

}  // namespace quorvel
