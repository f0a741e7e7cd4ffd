#include "globe_turn.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Degrees brought within -180 to 180, 180 itself kept as the map's centres keep it.
double withinHalfTurn(double degrees) {
    const double turned = degrees - 360.0 * std::floor((degrees + 180.0) / 360.0);
    return turned == -180.0 ? 180.0 : turned;
}

}  // namespace

GeoPoint turnedGlobe(GeoPoint centre, std::optional<GeoPoint> from, std::optional<GeoPoint> to) {
    if (!from || !to) return centre;
    const double east = withinHalfTurn(to->longitude - from->longitude);
    const double north = to->latitude - from->latitude;
    const double latitude = std::clamp(centre.latitude - north, -90.0, 90.0);
    return {withinHalfTurn(centre.longitude - east), latitude == 0.0 ? 0.0 : latitude};
}

}  // namespace quorvel
