// What the relief shading does to the lightness of a real grid's land, at every map size
// and centre meridian under every scheme: the figures of docs/shading.md.
//
//   relief-shading-study data/etopo5.raw
#include "map_choices.h"
#include "relief_shading.h"
#include "relief_statistics.h"

#include <cstdio>
#include <exception>

// Walks each map size with both centre modes and has measureReliefShading return one set of
// figures per scheme, each printed as a Markdown table row. The table goes to stdout and messages
// to stderr, so the output can be redirected straight into a document.
int main(int argc, char** argv) {
    using namespace quorvel;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ELEVATION-FILE\n", argv[0]);
        return 2;
    }
    try {
        std::printf("| map size | centre | scheme | exaggeration | land pixels | sloping | lower quartile | median | upper "
                    "quartile | middle half spans | lowest | highest | all span a factor | clipped |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
        for (std::int16_t size = 0; size < static_cast<std::int16_t>(MapSizes.size()); ++size) {
            for (std::int16_t mode = 0; mode < 2; ++mode) {
                // The request's own scheme stays 0; the schemes measured come from ColourSchemes,
                // and each row takes its number from f.scheme.
                const MapRequest request{argv[1], size, mode, 0};
                // The exaggeration column is worked out from this step alone, so it is the same
                // for every scheme within one size and mode.
                const float step = settingsFor(request).SampleStep;
                for (const test::ReliefFigures& f : test::measureReliefShading(request, ColourSchemes)) {
                    // The quartile span and clipped share are fractions, so 0.05 prints as 5 %.
                    std::printf("| %s | %s | %d | %.1f | %zu | %zu | %.4f | %.4f | %.4f | %.1f %% | %.3f | %.3f | %.3f | "
                                "%.3f %% |\n",
                                MapSizes[static_cast<std::size_t>(size)].name, mode == 0 ? "180" : "0", f.scheme,
                                double(ReliefShading(step).exaggeration()), f.landPixels, f.slopingPixels,
                                f.lowerQuartile, f.median, f.upperQuartile, 100 * f.quartileSpan(), f.lowest,
                                f.highest, f.fullSpan(), 100 * f.clippedShare());
                }
            }
        }
    } catch (const std::exception& e) {
        // Rows printed before the failure stay on stdout.
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
