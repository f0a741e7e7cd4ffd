#pragma once

#include "elevation_file.h"
#include "map_sampling.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvel {

// The heights around one run of picture pixels that shows the world once round, from
// west to east: the samples of the run, and the heights of the rows above (north) and
// below (south) at the same longitudes, each by picture column. The run's first and
// last pixels are neighbours across the seam. A pixel outside the world is simply not
// in any run, so it is left alone.
//
// On a map where every row samples the same cells (the plain world map) the run is the
// whole picture row, and above and below are the picture rows above and below. On a
// projected map the caller samples the rows above and below at this row's cells.
struct ReliefRow {
    std::span<const std::int16_t> above;
    std::span<const std::int16_t> row;
    std::span<const std::int16_t> below;
    float recordSpan;  // records from above to below; 0 when both are the row itself
    float cellStep;    // cells from one sample of the row to the next
    float latitude;    // degrees, north positive, of the row's record
    double metresPerCell;  // a cell of the grid on the sphere, north-south
    // Whether the run goes once round the globe, its first and last pixels neighbours
    // across the seam; a run that does not (a region's row) takes each edge pixel as its
    // own neighbour beyond the edge.
    bool seam = true;
};

// A cell of the grid on the sphere of 111,120 m a degree.
constexpr double metresPerCellOf(const GridShape& grid) { return 111120.0 / grid.cellsPerDegree; }

// The slope of the ground under every pixel of the run, in metres per metre: how fast
// it rises to the east and to the north. Horn's 3 x 3 differences over the samples, the
// distances those of the sphere of 111,120 m a degree: north-south the record span,
// east-west twice the cell step shortened by the cosine of the latitude. Within a
// degree of the poles the east-west slope fades out (see the definition).
void reliefSlopes(const ReliefRow& row, std::span<float> east, std::span<float> north);

// Shaded relief, one picture row at a time: every pixel's colour made lighter or darker,
// with its hue kept, by how its ground faces four lights from the south-west to the
// north, weighted as gdaldem hillshade -multidirectional weighs them, after an
// exaggeration of the heights fixed for the map's scale. A pixel whose ground is flat
// keeps its colour bit for bit; no pixel is made black, and only colours near white can
// reach white.
class ReliefShading {
public:
    // For a map whose samples lie sampleStep cells apart (north-south): every row of one
    // map must be shaded by the same object, so a slope looks alike all over the map.
    explicit ReliefShading(float sampleStep);

    // Turns the run's unshaded colour values (red + 256 green + 65536 blue, as the
    // colour table gives them, never its overflow entry) into shaded ones, in place.
    // colours has one value per pixel of the run.
    void shadeRow(const ReliefRow& row, std::span<std::uint32_t> colours);

    // The lightness factor of every pixel of the run, as shadeRow would apply it: for a
    // map finer than its grid, whose pixels take the lightness of the cell under them.
    void lightnessOfRow(const ReliefRow& row, std::span<float> lightness);

    // How much the heights are exaggerated before the light falls on them.
    float exaggeration() const noexcept { return exaggeration_; }

private:
    float exaggeration_;
    std::vector<float> east_, north_;  // one row's slopes, kept between rows
};

// The light that falls on ground rising p to the east and q to the north (metres per
// metre), over the light on flat ground: what gdaldem hillshade -multidirectional makes
// of those slopes at its default altitude of 45 degrees, before it scales to a byte.
float multidirectionalLight(float p, float q);

// The lightness factor of a pixel whose ground rises `east` and `north` metres per metre
// (before the exaggeration): the light of the exaggerated slopes, limited. 1 for flat
// ground; what shadeRow applies.
float reliefLightness(float east, float north, float exaggeration);

// A colour value made `lightness` times as light (by Rec. 601 luma), its hue kept:
// scaled, and where its brightest channel would pass 255 blended towards white instead.
std::uint32_t shadedColour(std::uint32_t colour, float lightness);

// For a pass that draws rows sampled at the same cells: the rows that stand around row
// `index` of the pass, the row itself above the first and below the last.
struct PassRowNeighbours {
    std::size_t above, below;  // indices into the pass's rows
    float recordSpan;
    float latitude;
};
PassRowNeighbours passRowNeighbours(const GridShape& grid, std::span<const SampledRow> rows, std::size_t index);

// The heights of a record as read, at the cells that a row's samples read: heights[x] is
// the height of cells[x], for every x of heights.
void heightsAtCells(const RowBuffer& buffers, std::int16_t layout, std::span<const std::int16_t> cells,
                    std::span<std::int16_t> heights);

}  // namespace quorvel
