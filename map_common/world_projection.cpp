#include "world_projection.h"

#include "grid_overlay.h"

#include <proj.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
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
    if (!isCentreLatitude(map.latitude) || (map.latitude != 0.0 && !infoOf(map.projection).globe))
        throw std::invalid_argument("only the globe takes a centre latitude, a number from -90 to 90");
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

void ProjectionTransform::inverse(std::span<double> x, std::span<double> y) const {
    proj_trans_generic(proj_->pj, PJ_INV, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
    for (double& v : x) v = proj_todeg(v);
    for (double& v : y) v = proj_todeg(v);
}

void ProjectionTransform::forward(std::span<double> longitude, std::span<double> latitude) const {
    for (double& v : longitude) v = proj_torad(v);
    for (double& v : latitude) v = proj_torad(v);
    proj_trans_generic(proj_->pj, PJ_FWD, longitude.data(), sizeof(double), longitude.size(), latitude.data(),
                       sizeof(double), latitude.size(), nullptr, 0, 0, nullptr, 0, 0);
}

namespace {

ProjectedFit fitWith(const ProjectionTransform& transform, const MapProjection& map, int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("a map picture needs at least one pixel each way");
    if (infoOf(map.projection).globe) {
        ProjectedFit fit{width, height, GlobeRadius, GlobeRadius, 0.0};
        fit.scale = std::min(width, height) / (2.0 * GlobeRadius);
        return fit;
    }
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

namespace {

unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Runs over bands of rows [0, rows) on every core, a band at a time: each thread makes
// its own worker (makeWorker()), which takes worker(first, last) for each of its bands.
template <class MakeWorker>
void onEveryCore(int rows, int band, MakeWorker makeWorker) {
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failing;
    auto run = [&] {
        try {
            auto worker = makeWorker();
            for (int first; (first = next.fetch_add(band)) < rows;) worker(first, std::min(first + band, rows));
        } catch (...) {
            const std::lock_guard lock(failing);
            if (!failure) failure = std::current_exception();
            next = rows;
        }
    };
    const unsigned threads = std::min<unsigned>(cores(), static_cast<unsigned>((rows + band - 1) / band));
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(run);
    run();
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
}

// The |x| of the world's outline at height y, in metres, of a world map centred on
// Greenwich: the meridian 180 degrees east, whose y grows with its latitude from the
// equator to the pole, at the latitude where it reaches y (found by halving, to the
// last bit). Nothing above the pole.
std::optional<double> outlineAt(const ProjectionTransform& forward, const ProjectedFit& fit, double y) {
    const double height = std::abs(y);
    if (height > fit.yMax) return std::nullopt;
    double low = 0.0, high = 90.0;
    for (int i = 0; i < 64 && high - low > 0.0; ++i) {
        const double middle = (low + high) / 2;
        if (middle == low || middle == high) break;
        const auto at = forward.forward({180.0, middle});
        if (!at) return std::nullopt;
        (at->y < height ? low : high) = middle;
    }
    const auto edge = forward.forward({180.0, high});
    if (!edge) return std::nullopt;
    return std::abs(edge->x);
}

// The positions of picture rows [first, last) into latitude and east, which hold theirs.
// Each thread has a transform of its own (PROJ's contexts are not shared). Only the
// pixels within the world's outline on the row are inverse-projected: within the disc
// for the globe, within the meridian 180 degrees from the centre for a world map (whose
// inverse gives points beyond the outline rather than failing). Centred on Greenwich,
// the map is the mirror of itself about the centre meridian, so the left half takes its
// points from the right's, their longitudes turned west.
void positionsOfRows(const ProjectionTransform& transform, const ProjectionTransform& check, bool globe,
                     const ProjectedFit& fit, int first, int last, std::span<double> latitude, std::span<double> east) {
    const auto width = static_cast<std::size_t>(fit.width);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pixels of the right half, from the centre column (or the first right of it);
    // pixelX(width - 1 - x) is exactly -pixelX(x).
    const std::size_t right = width / 2;
    for (int y = first; y < last; ++y) {
        const std::size_t at = static_cast<std::size_t>(y - first) * width;
        const auto lon = east.subspan(at, width), lat = latitude.subspan(at, width);
        std::fill(lon.begin(), lon.end(), nan);
        std::fill(lat.begin(), lat.end(), nan);
        const double py = fit.pixelY(y);
        std::optional<double> edge;
        if (globe) {
            if (std::abs(py) <= GlobeRadius) edge = std::sqrt(GlobeRadius * GlobeRadius - py * py);
        } else {
            edge = outlineAt(check, fit, py);
        }
        if (!edge) continue;
        std::size_t end = right;  // one past the last pixel inside
        while (end < width && fit.pixelX(static_cast<int>(end)) <= *edge) ++end;
        // The disc's rim by the test the globe's outline is: the pixel's centre within the radius.
        if (globe)
            while (end > right && [&] {
                const double px = fit.pixelX(static_cast<int>(end - 1));
                return px * px + py * py > GlobeRadius * GlobeRadius;
            }())
                --end;
        if (end == right) continue;
        const auto xs = lon.subspan(right, end - right), ys = lat.subspan(right, end - right);
        for (std::size_t x = right; x < end; ++x) {
            lon[x] = fit.pixelX(static_cast<int>(x));
            lat[x] = py;
        }
        transform.inverse(xs, ys);
        for (std::size_t x = right; x < end; ++x)
            if (!std::isfinite(lon[x]) || !std::isfinite(lat[x]) || std::abs(lon[x]) > 180.0 || std::abs(lat[x]) > 90.0)
                lon[x] = lat[x] = nan;
        for (std::size_t x = width - end; x < width - right; ++x) {
            const std::size_t mirror = width - 1 - x;
            lon[x] = -lon[mirror];
            lat[x] = lat[mirror];
        }
    }
}

// Rows a band of PROJ's work: enough to keep its calls few, few enough to share out.
constexpr int PositionBand = 4;

void positionsOfBands(const MapProjection& atGreenwich, const ProjectedFit& fit, int rows, int band,
                      const std::function<void(int first, int last, std::span<double>, std::span<double>)>& take) {
    const bool globe = infoOf(atGreenwich.projection).globe;
    // Centred on the equator the map is also the mirror of itself about it: the rows of
    // the lower half give the upper half's, their latitudes turned north. pixelY(rows -
    // 1 - y) is exactly -pixelY(y).
    const bool mirrored = atGreenwich.latitude == 0.0 && rows == fit.height;
    const int top = mirrored ? rows / 2 : 0;
    struct Worker {
        std::unique_ptr<ProjectionTransform> transform, check;
        std::vector<double> latitude, east, mirrorLatitude, mirrorEast;
    };
    onEveryCore(rows - top, band, [&] {
        return [&, w = std::make_shared<Worker>(Worker{std::make_unique<ProjectionTransform>(atGreenwich),
                                                       std::make_unique<ProjectionTransform>(atGreenwich), {}, {}, {}, {}})](
                   int from, int to) {
            const int first = from + top, last = to + top;
            const auto width = static_cast<std::size_t>(fit.width);
            const std::size_t n = static_cast<std::size_t>(last - first) * width;
            w->latitude.resize(n);
            w->east.resize(n);
            positionsOfRows(*w->transform, *w->check, globe, fit, first, last, w->latitude, w->east);
            take(first, last, w->latitude, w->east);
            if (!mirrored) return;
            // Rows rows - last .. rows - 1 - first, but for the middle row of an odd height,
            // which is its own mirror.
            const int mirrorFirst = rows - last, mirrorLast = rows - first - (rows - 1 - first == first ? 1 : 0);
            if (mirrorFirst >= mirrorLast) return;
            const std::size_t m = static_cast<std::size_t>(mirrorLast - mirrorFirst) * width;
            w->mirrorLatitude.resize(m);
            w->mirrorEast.resize(m);
            for (int y = mirrorFirst; y < mirrorLast; ++y) {
                const std::size_t source = static_cast<std::size_t>(rows - 1 - y - first) * width,
                                  target = static_cast<std::size_t>(y - mirrorFirst) * width;
                for (std::size_t x = 0; x < width; ++x) {
                    w->mirrorLatitude[target + x] = -w->latitude[source + x];
                    w->mirrorEast[target + x] = w->east[source + x];
                }
            }
            take(mirrorFirst, mirrorLast, w->mirrorLatitude, w->mirrorEast);
        };
    });
}

// The largest set of positions kept for the next map: 16 bytes a pixel.
constexpr std::size_t KeptPixels = std::size_t{1} << 22;

struct KeptPositions {
    std::mutex lock;
    MapProjection map;
    int width = 0, height = 0;
    std::shared_ptr<const PixelPositions> positions;
};
KeptPositions& kept() {
    static KeptPositions k;
    return k;
}

MapProjection atGreenwichOf(const MapProjection& map) { return {map.projection, 0.0, map.latitude}; }

ProjectedSampling sampleCurved(const MapProjection& map, const ProjectedFit& fit, const GridShape& grid) {
    const auto width = static_cast<std::size_t>(fit.width);
    const std::size_t pixels = width * static_cast<std::size_t>(fit.height);
    if (static_cast<double>(grid.rows) * grid.recordValues > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("the grid has too many cells for a map whose parallels curve");
    auto samples = std::make_shared<std::vector<std::int32_t>>(pixels);
    const auto take = [&](int first, std::span<const double> latitude, std::span<const double> east) {
        samplesAtPositions(grid, map.centre, latitude, east,
                           std::span(*samples).subspan(static_cast<std::size_t>(first) * width, latitude.size()));
    };
    if (pixels <= KeptPixels) {
        const auto positions = pixelPositions(map, fit.width, fit.height);
        onEveryCore(fit.height, 64, [&] {
            return [&](int first, int last) {
                const std::size_t at = static_cast<std::size_t>(first) * width,
                                  n = static_cast<std::size_t>(last - first) * width;
                take(first, std::span<const double>(positions->latitude).subspan(at, n),
                     std::span<const double>(positions->east).subspan(at, n));
            };
        });
    } else {
        positionsOfBands(atGreenwichOf(map), fit, fit.height, PositionBand,
                         [&](int first, int, std::span<double> latitude, std::span<double> east) {
                             take(first, latitude, east);
                         });
    }
    return ProjectedSampling(map, fit, grid, std::move(samples));
}

}  // namespace

std::shared_ptr<const PixelPositions> pixelPositions(const MapProjection& map, int width, int height) {
    const MapProjection atGreenwich = atGreenwichOf(map);
    const ProjectedFit fit = fitWorld(atGreenwich, width, height);
    KeptPositions& k = kept();
    {
        const std::lock_guard lock(k.lock);
        if (k.positions && k.map.projection == atGreenwich.projection && k.map.latitude == atGreenwich.latitude &&
            k.width == width && k.height == height)
            return k.positions;
    }
    auto positions = std::make_shared<PixelPositions>();
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    positions->latitude.resize(pixels);
    positions->east.resize(pixels);
    positionsOfBands(atGreenwich, fit, height, PositionBand,
                     [&](int first, int, std::span<double> latitude, std::span<double> east) {
                         const std::size_t at = static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
                         std::copy(latitude.begin(), latitude.end(), positions->latitude.begin() + static_cast<std::ptrdiff_t>(at));
                         std::copy(east.begin(), east.end(), positions->east.begin() + static_cast<std::ptrdiff_t>(at));
                     });
    if (pixels <= KeptPixels) {
        const std::lock_guard lock(k.lock);
        k.map = atGreenwich;
        k.width = width;
        k.height = height;
        k.positions = positions;
    }
    return positions;
}

ProjectedSampling sampleWorld(const MapProjection& map, int width, int height, const GridShape& grid) {
    const ProjectedFit fit = fitWorld(map, width, height);
    if (!infoOf(map.projection).straightParallels) return sampleCurved(map, fit, grid);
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
