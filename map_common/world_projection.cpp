#include "world_projection.h"

#include "grid_overlay.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>

namespace quorvel {

struct ProjectionTransform::Proj {
    PJ_CONTEXT* context = nullptr;
    PJ* pj = nullptr;
    ~Proj() {
        if (pj) proj_destroy(pj);
        if (context) proj_context_destroy(context);
    }
};

namespace {

// A context for one object, quiet: a point outside the world is an answer here, not a
// fault to report, and PROJ hands some notes to its logger whatever the level.
PJ_CONTEXT* quietContext() {
    PJ_CONTEXT* context = proj_context_create();
    if (!context) throw std::runtime_error("PROJ cannot make a context");
    proj_log_level(context, PJ_LOG_NONE);
    proj_log_func(context, nullptr, [](void*, int, const char*) {});
    return context;
}

}  // namespace

ProjectionTransform::ProjectionTransform(const MapProjection& map) : proj_(std::make_unique<Proj>()) {
    if (!isCentreLongitude(map.centre))
        throw std::invalid_argument("the centre longitude must be a number from -180 to 180");
    const std::string definition = projDefinition(map) + " +over";
    // A projection given by its PROJ string needs nothing from PROJ's database, yet PROJ
    // opens it for every new object when it can find it, and its first opening (SQLite
    // reading a large schema) takes longer than a small map takes to draw. The context
    // looks for PROJ's files only under a file, where none can be. A PROJ that cannot do
    // without its database after all gets it on a second try.
    static const char* const nowhere[] = {"/dev/null"};
    for (const bool withDatabase : {false, true}) {
        if (proj_->context) proj_context_destroy(std::exchange(proj_->context, nullptr));
        proj_->context = quietContext();
        if (!withDatabase) proj_context_set_search_paths(proj_->context, 1, nowhere);
        proj_->pj = proj_create(proj_->context, definition.c_str());
        if (proj_->pj) return;
    }
    throw std::runtime_error("PROJ cannot set up \"" + definition +
                             "\": " + proj_context_errno_string(proj_->context, proj_context_errno(proj_->context)));
}

ProjectionTransform::~ProjectionTransform() = default;

std::optional<PlanePoint> ProjectionTransform::forward(GeoPoint point) const {
    const PJ_COORD out = proj_trans(proj_->pj, PJ_FWD,
                                    proj_coord(proj_torad(point.longitude), proj_torad(point.latitude), 0, 0));
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y)) return std::nullopt;
    return PlanePoint{out.xy.x, out.xy.y};
}

std::optional<GeoPoint> ProjectionTransform::inverse(PlanePoint point) const {
    const PJ_COORD out = proj_trans(proj_->pj, PJ_INV, proj_coord(point.x, point.y, 0, 0));
    if (!std::isfinite(out.lp.lam) || !std::isfinite(out.lp.phi)) return std::nullopt;
    return GeoPoint{proj_todeg(out.lp.lam), proj_todeg(out.lp.phi)};
}

namespace {

ProjectedFit fitWith(const ProjectionTransform& transform, const MapProjection& map, int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("a map picture needs at least one pixel each way");
    const auto edge = transform.forward({map.centre + 180.0, 0.0});
    const auto pole = transform.forward({map.centre, 90.0});
    if (!edge || !pole || !(std::abs(edge->x) > 0.0) || !(pole->y > 0.0))
        throw std::runtime_error(std::string("PROJ gives no extent for the ") + infoOf(map.projection).method +
                                 " world");
    ProjectedFit fit;
    fit.width = width;
    fit.height = height;
    fit.xMax = std::abs(edge->x);
    fit.yMax = pole->y;
    fit.scale = std::min(width / (2.0 * fit.xMax), height / (2.0 * fit.yMax));
    return fit;
}

bool insideWorld(double degreesEast) { return std::abs(degreesEast) <= 180.0; }

// The pixels of a row inside the world, for a row whose longitude grows by
// degreesPerMetre. The row is symmetric about the centre, and a pixel farther from it
// lies as far out or farther: the first pixel inside is found by halving.
void spanOfRow(const ProjectedFit& fit, ProjectedRow& row) {
    const int middle = (fit.width - 1) / 2;  // the last pixel of the left half
    if (row.degreesPerMetre == 0.0) {
        // A row narrower than a thousandth of a pixel: only a pixel on the centre
        // meridian itself is inside.
        if (fit.pixelX(middle) == 0.0) row.first = row.last = middle;
        return;
    }
    auto inside = [&](int x) { return insideWorld(fit.pixelX(x) * row.degreesPerMetre); };
    if (!inside(middle)) return;
    int low = 0, high = middle;  // the first pixel inside lies in low..high
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (inside(mid))
            high = mid;
        else
            low = mid + 1;
    }
    row.first = low;
    row.last = fit.width - 1 - low;
}

}  // namespace

ProjectedFit fitWorld(const MapProjection& map, int width, int height) {
    return fitWith(ProjectionTransform(map), map, width, height);
}

ProjectedSampling sampleWorld(const MapProjection& map, int width, int height, const GridShape& grid) {
    const ProjectedFit fit = fitWorld(map, width, height);
    // The rows' inverses are taken with the centre at Greenwich: a row's latitude is the
    // same at any centre, and its longitudes come out as degrees east of the centre
    // themselves, with nothing of the centre's own digits to take away again.
    const ProjectionTransform about({map.projection, 0.0});
    std::vector<ProjectedRow> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        ProjectedRow& row = rows[static_cast<std::size_t>(y)];
        const double py = fit.pixelY(y);
        if (std::abs(py) > fit.yMax) continue;
        const auto onCentre = about.inverse({0.0, py});
        if (!onCentre || std::abs(onCentre->latitude) > 90.0) continue;
        row.latitude = onCentre->latitude;
        row.record = recordOfLatitude(grid, row.latitude);
        // The longitude is proportional to x along the row, so one inverse at any x
        // inside gives the scale. Halfway to the equator's edge is inside on most
        // rows; near a pointed pole, halve until the point is on the Earth.
        for (double x = fit.xMax / 2; x * fit.scale >= 1e-3; x /= 2) {
            const auto point = about.inverse({x, py});
            if (point && point->longitude > 0.0) {
                row.degreesPerMetre = point->longitude / x;
                break;
            }
        }
        spanOfRow(fit, row);
        if (row.first > row.last) row.record = 0;
    }
    return ProjectedSampling(map, fit, grid, std::move(rows));
}

std::vector<GraticuleDot> worldGraticule(const MapProjection& map, int width, int height, int spacing) {
    if (spacing <= 0 || 90 % spacing != 0)
        throw std::invalid_argument("a graticule's spacing must divide 90 degrees");
    const ProjectionTransform transform(map);
    const ProjectedFit fit = fitWith(transform, map, width, height);
    // The dots in the order they would be plotted: the lines' dots, parallels first, then
    // every end dot, so that no line covers an end.
    std::vector<GraticuleDot> dots, ends;
    // The pixel whose area holds the point; a point on the picture's edge belongs to the
    // edge pixel, and one a hair short of a pixel boundary to the pixel beyond it, as a
    // sample position is taken.
    auto pixel = [](double position, int size) {
        const int p = nearestSampleIndex(position - 0.5);
        return static_cast<std::int16_t>(std::clamp(p, 0, size - 1));
    };
    auto dot = [&](double longitude, double latitude, std::uint32_t colour) {
        const auto xy = transform.forward({longitude, latitude});
        if (!xy) return;
        (colour == GridEndColour ? ends : dots)
            .push_back({pixel(xy->x * fit.scale + width / 2.0, width), pixel(height / 2.0 - xy->y * fit.scale, height),
                        colour, {longitude, latitude}});
    };

    // Positions in fifths of a degree, whole numbers, so that multiples are exact.
    const int pitch = spacing;  // a fifth of the spacing, in fifths
    const double west = (map.centre - 180.0) * 5.0, east = (map.centre + 180.0) * 5.0;
    const int lines = 90 / spacing;
    for (int k = lines - 1; k > -lines; --k) {
        const double latitude = k * spacing;
        dot(map.centre - 180.0, latitude, GridEndColour);
        for (int m = static_cast<int>(std::floor(west / pitch)) + 1; m * pitch < east; ++m)
            if (m * pitch > west) dot(m * pitch / 5.0, latitude, GridDotColour);
        dot(map.centre + 180.0, latitude, GridEndColour);
    }
    const int fifthsPoleToPole = 180 * 5;
    for (int m = static_cast<int>(std::ceil((map.centre - 180.0) / spacing));
         m * spacing <= map.centre + 180.0; ++m) {
        const double longitude = m * spacing;
        dot(longitude, 90.0, GridEndColour);
        // The fifth dot of every run is a crossing, given already by its parallel.
        for (int k = 1; k * pitch < fifthsPoleToPole; ++k)
            if (k % 5 != 0) dot(longitude, 90.0 - k * pitch / 5.0, GridDotColour);
        dot(longitude, -90.0, GridEndColour);
    }
    dots.insert(dots.end(), ends.begin(), ends.end());

    // Each pixel once, as the last dot on it leaves it.
    std::unordered_set<long> taken;
    std::vector<GraticuleDot> shown;
    for (auto d = dots.rbegin(); d != dots.rend(); ++d)
        if (taken.insert(static_cast<long>(d->y) * width + d->x).second) shown.push_back(*d);
    std::reverse(shown.begin(), shown.end());
    return shown;
}

}  // namespace quorvel
