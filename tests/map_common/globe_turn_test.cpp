#include "globe_turn.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

// A drag turns the globe by the difference of the places under the pointer: eastwards
// the centre goes west, across the antimeridian too; up to the poles and no further; off
// the globe, nowhere.
TEST(GlobeTurn, FollowsThePointerNorthKeptUp) {
    struct Case {
        GeoPoint centre, from, to, turned;
    };
    for (const Case& c : {Case{{10, 0}, {10, 0}, {30, 0}, {-10, 0}},
                          Case{{-170, 20}, {-170, 20}, {-150, 20}, {170, 20}},
                          Case{{170, 0}, {175, 5}, {-175, -5}, {160, 10}},
                          Case{{0, 80}, {0, 80}, {0, 60}, {0, 90}},
                          Case{{0, -80}, {0, -60}, {0, -30}, {0, -90}},
                          Case{{0, 10}, {5, 10}, {5, 20}, {0, 0}}}) {
        const GeoPoint turned = turnedGlobe(c.centre, c.from, c.to);
        EXPECT_DOUBLE_EQ(turned.longitude, c.turned.longitude) << c.centre.longitude << " " << c.to.longitude;
        EXPECT_DOUBLE_EQ(turned.latitude, c.turned.latitude) << c.centre.latitude << " " << c.to.latitude;
        if (turned.latitude == 0) {
            EXPECT_FALSE(std::signbit(turned.latitude));  // no -0 shown
        }
    }
    const GeoPoint off = turnedGlobe({25, 30}, GeoPoint{25, 30}, std::nullopt);
    EXPECT_EQ(off.longitude, 25);
    EXPECT_EQ(off.latitude, 30);
}

}  // namespace
}  // namespace quorvel
