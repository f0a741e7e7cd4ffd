#include "map_row_colours.h"

#include "elevation_colour.h"
#include "image_surface.h"
#include "map_settings.h"

#include <algorithm>
#include <stdexcept>

namespace quorvel {

std::unique_ptr<ColourTable> mapColourTable(const MapSettings& settings) {
    if (settings.TableColours) return std::make_unique<ColourTable>(*settings.TableColours, settings.FileLayout);
    if (isColourScheme(settings.ColourScheme)) return std::make_unique<ColourTable>(settings.ColourScheme, settings.FileLayout);
    return std::make_unique<ColourTable>(colourValue({settings.PenRed, settings.PenGreen, settings.PenBlue}));
}

namespace {

bool outside(std::int16_t cell) { return cell < 0; }

// Shades the run of a row with pixels outside the world among it: the run's colours are
// gathered at the front of colours, shaded there and put back, so no second buffer is
// needed (each run pixel moves only towards the front and back again).
void shadeScatteredRun(const RowRelief& relief, std::span<const std::int16_t> cells,
                       std::span<std::uint32_t> colours) {
    const std::size_t n = relief.heights.row.size();
    std::size_t gathered = 0, last = 0;
    for (std::size_t x = 0; x < cells.size() && gathered < n; ++x)
        if (!outside(cells[x])) {
            colours[gathered++] = colours[x];
            last = x;
        }
    if (gathered < n) throw std::invalid_argument("map row: a run longer than the row's pixels in the world");
    relief.shading.shadeRow(relief.heights, colours.first(n));
    for (std::size_t x = last + 1; x-- > 0;)
        colours[x] = outside(cells[x]) ? PictureBackColour : colours[--gathered];
}

}  // namespace

std::size_t colourMapRow(const ColourTable& table, std::span<const std::int16_t> record,
                         std::span<const std::int16_t> cells, std::span<std::uint32_t> colours,
                         const RowRelief* relief) {
    if (colours.size() < cells.size()) throw std::invalid_argument("map row: fewer colours than samples");
    std::size_t coloured = cells.size();
    bool anyOutside = false;
    for (std::size_t x = 0; x < cells.size(); ++x) {
        const std::int16_t cell = cells[x];
        if (outside(cell)) {
            colours[x] = PictureBackColour;
            anyOutside = true;
            continue;
        }
        const std::uint32_t colour = table[record[static_cast<std::size_t>(cell)]];
        if (colour == ColourTable::OverflowEntry) {
            coloured = x;
            break;
        }
        colours[x] = colour;
    }
    if (!relief) return coloured;

    // Past an overflow nothing is plotted, and the shading reads the heights, not the
    // colours: any colour that is not the overflow entry stands in.
    std::fill(colours.begin() + static_cast<std::ptrdiff_t>(coloured),
              colours.begin() + static_cast<std::ptrdiff_t>(cells.size()), 0u);
    const std::size_t n = relief->heights.row.size();
    if (n > cells.size()) throw std::invalid_argument("map row: a run longer than the row");
    // The row's samples past an overflow were not looked at yet.
    if (coloured < cells.size())
        anyOutside = anyOutside || std::any_of(cells.begin() + static_cast<std::ptrdiff_t>(coloured), cells.end(), outside);
    if (!anyOutside)
        relief->shading.shadeRow(relief->heights, colours.first(n));
    else
        shadeScatteredRun(*relief, cells, colours);
    return coloured;
}

}  // namespace quorvel
