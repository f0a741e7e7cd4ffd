#pragma once

// The projected world maps as PROJ works them out. Built as a library of its own: PROJ
// and the libraries it loads take longer to start than a small plate carree map takes
// to make, so only what draws a projected map needs to link it.

#include "map_view.h"
#include "map_projection.h"
#include "projected_sampling.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

struct PlanePoint {
    double x, y;  // metres
};

// PROJ's own forward and inverse of one map's projection, with longitudes left
// unwrapped (+over): a longitude 200 degrees east of the centre stays 200 east, it does
// not become 160 west. Each object has a PROJ context of its own, so that objects on
// different threads never share one. Throws std::invalid_argument for a centre that is
// not a longitude, std::runtime_error when PROJ cannot set the projection up.
class ProjectionTransform {
public:
    explicit ProjectionTransform(const MapProjection& map);
    ~ProjectionTransform();
    ProjectionTransform(const ProjectionTransform&) = delete;
    ProjectionTransform& operator=(const ProjectionTransform&) = delete;

    // Nothing where PROJ finds no point.
    std::optional<PlanePoint> forward(GeoPoint point) const;
    std::optional<GeoPoint> inverse(PlanePoint point) const;
    // Many points at once, in place: x and y in metres become longitude and latitude in
    // degrees (inverse), or the other way (forward); a point PROJ finds nothing for
    // becomes HUGE_VAL or NaN.
    void inverse(std::span<double> x, std::span<double> y) const;
    void forward(std::span<double> longitude, std::span<double> latitude) const;

private:
    struct Proj;
    std::unique_ptr<Proj> proj_;
};

// The world of that projection fitted into a width x height picture: xMax the |x| of
// (centre + 180, 0) (PROJ gives -xMax for some centres), yMax the y of (centre, 90N), for
// the globe both the sphere's radius; the scale min(width / 2 xMax, height / 2 yMax).
// Throws std::invalid_argument for a picture without pixels.
ProjectedFit fitWorld(const MapProjection& map, int width, int height);

// Every row of the map: each pixel inside the world takes the sample nearest to its
// inverse-projected position. Outside the world: where PROJ's inverse fails, or the
// longitude lies more than 180 degrees from the centre, or the latitude beyond a pole,
// or y beyond yMax (Equal Earth's inverse gives 89.99999 degrees past its pole lines
// instead of failing). A row's latitude and its scale along x take one inverse each.
//
// A map whose parallels curve takes each pixel's own inverse (in batches, on every core):
// outside the world where the inverse fails, beyond the globe's horizon (the disc of the
// sphere's radius), or outside the outline of the world: where the point PROJ gives is
// more than 180 degrees from the centre or beyond a pole, or does not project back onto
// the pixel (Winkel Tripel's inverse gives a point beyond its outline rather than failing).
ProjectedSampling sampleWorld(const MapProjection& map, int width, int height, const GridShape& grid);

// Where every pixel of a curved map lies (projected_sampling.h), at the map's centre
// latitude and with its centre longitude on Greenwich. The last set asked for is kept
// (up to a size), so that maps that differ only in their centre longitude, such as the
// frames of a turning globe, take PROJ's inverses once.
std::shared_ptr<const PixelPositions> pixelPositions(const MapProjection& map, int width, int height);

// One dot of a graticule: the pixel it colours, its colour value, and the point on the
// Earth it marks.
struct GraticuleDot {
    std::int16_t x, y;
    std::uint32_t colour;
    GeoPoint at;
};

// The graticule every spacing degrees (a divisor of 90: 10 and 30 for the grid's two
// entries) in the map's projection, dotted as the plate carree grid is, a dot every
// fifth of the spacing: the parallels at the multiples of the spacing between the poles,
// from 180 degrees west of the centre to 180 east, with end dots there; the meridians at
// the multiples of the spacing (Greenwich always one) from pole to pole, with end dots
// at the poles. A meridian skips its crossings with the parallels, which give them. Each
// pixel is given once, as plotting the dots in order would leave it: the lines' dots,
// parallels first, then the end dots, which no line covers, as none covers the plate
// carree grid's. Throws std::invalid_argument for another spacing.
std::vector<GraticuleDot> worldGraticule(const MapProjection& map, int width, int height, int spacing);

}  // namespace quorvel
