/*
 * Measures how relief shading changes the lightness of a map's land, for several colour schemes at
 * once. The sampled heights are loaded into one array first, because shading a row also needs the
 * rows above and below it. The picture rows are then walked once: slopes are computed per row, and
 * each scheme colours and shades that row and adds its luma ratios to its own tally. A last loop
 * reduces the tallies to figures, in the order the schemes were given.
 */
#include "relief_statistics.h"

#include "elevation_colour.h"
#include "elevation_file.h"
#include "map_sampling.h"
#include "record_file.h"
#include "relief_shading.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel::test {

namespace {

// Red is the lowest byte and blue the third, so 0x0000FF gives 0.299 * 255 = 76.2.
double lumaOf(std::uint32_t colour) {
    return 0.299 * double(colour & 0xFF) + 0.587 * double((colour >> 8) & 0xFF) + 0.114 * double((colour >> 16) & 0xFF);
}

bool blackOrWhite(std::uint32_t colour) { return colour == 0 || colour == 0xFFFFFF; }

// The ratio at share q of the sorted ratios (nearest rank), without sorting them all.
double quantile(std::vector<float>& ratios, double q) {
    // With 5 ratios and q = 0.25 the index is lround(0.25 * 4) = 1, the second smallest. The list
    // must not be empty, or size() - 1 would wrap round.
    const auto at = ratios.begin() + static_cast<std::ptrdiff_t>(std::lround(q * double(ratios.size() - 1)));
    std::nth_element(ratios.begin(), at, ratios.end());
    return *at;
}

struct SchemeTally {
    ReliefFigures figures;
    std::unique_ptr<ColourTable> table;
    std::vector<float> ratios;
};

}  // namespace

std::vector<ReliefFigures> measureReliefShading(const MapRequest& request, std::span<const SchemeChoice> schemes) {
    const MapSettings settings = settingsFor(request);
    const MapSampling sampling = samplingFor(settings);
    const auto width = static_cast<std::size_t>(settings.MapWidth);
    const std::size_t rows = sampling.rows.size();

    // Every row's heights by picture column, each record read once.
    std::vector<std::int16_t> heights(rows * width);
    {
        RecordFile file;
        file.open(settings.ElevationPath, recordLengthFor(settings.Grid));
        RowBuffer buffer;
        for (std::size_t y = 0; y < rows; ++y) {
            readRow(file, settings.Grid, sampling.rows[y].record, buffer);
            heightsAtCells(buffer, settings.FileLayout, sampling.cells,
                           std::span(heights).subspan(y * width, width));
        }
    }
    // The spans point into heights, which must not be resized while they are in use.
    auto rowOf = [&](std::size_t y) { return std::span<const std::int16_t>(heights).subspan(y * width, width); };

    std::vector<SchemeTally> tallies(schemes.size());
    for (std::size_t k = 0; k < schemes.size(); ++k) {
        tallies[k].figures.scheme = schemes[k].scheme;
        // Indexed by the height itself: the heights are already in the machine's order.
        tallies[k].table = std::make_unique<ColourTable>(schemes[k].scheme, WideRowLayout);
    }

    ReliefShading shading(settings.SampleStep);
    std::vector<float> east(width), north(width);
    std::vector<std::uint32_t> plain(width), shaded(width);
    for (std::size_t y = 0; y < rows; ++y) {
        const PassRowNeighbours around = passRowNeighbours(settings.Grid, sampling.rows, y);
        const ReliefRow row{rowOf(around.above), rowOf(y), rowOf(around.below), around.recordSpan,
                            settings.SampleStep, around.latitude, metresPerCellOf(settings.Grid)};
        reliefSlopes(row, east, north);
        for (SchemeTally& tally : tallies) {
            for (std::size_t x = 0; x < width; ++x) plain[x] = (*tally.table)[row.row[x]];
            // Shading works in place, so each scheme starts from a fresh copy and plain stays as
            // the reference.
            shaded = plain;
            shading.shadeRow(row, shaded);
            for (std::size_t x = 0; x < width; ++x) {
                if (row.row[x] < 0) continue;
                ++tally.figures.landPixels;
                if (blackOrWhite(shaded[x]) && !blackOrWhite(plain[x])) ++tally.figures.clippedPixels;
                if (std::hypot(east[x], north[x]) < SlopingLandGradient) continue;
                const double before = lumaOf(plain[x]);
                // A black pixel has no ratio. It still counts as land, but not in slopingPixels,
                // which is the number of ratios.
                if (before <= 0) continue;
                tally.ratios.push_back(static_cast<float>(lumaOf(shaded[x]) / before));
            }
        }
    }

    std::vector<ReliefFigures> out;
    for (SchemeTally& tally : tallies) {
        ReliefFigures& f = tally.figures;
        f.slopingPixels = tally.ratios.size();
        if (!tally.ratios.empty()) {
            // The iterators are read before quantile is called, since that reorders the ratios and
            // would leave them pointing at other values.
            const auto [low, high] = std::minmax_element(tally.ratios.begin(), tally.ratios.end());
            f.lowest = *low;
            f.highest = *high;
            f.lowerQuartile = quantile(tally.ratios, 0.25);
            f.median = quantile(tally.ratios, 0.5);
            f.upperQuartile = quantile(tally.ratios, 0.75);
        }
        out.push_back(f);
    }
    return out;
}

}  // namespace quorvel::test
