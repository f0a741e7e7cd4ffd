#include "colour_table_colours.h"

#include "file_error.h"
#include "geo_functions.h"

#include <future>
#include <limits>

namespace quorvel {

TableColouring colourTableFor(const std::filesystem::path& tableFile, const std::filesystem::path& elevationPath,
                              std::int16_t layout, bool forKey) {
    ColourTableFile table = ColourTableFile::read(tableFile);
    const bool byGdal = table.format() == ColourFileFormat::GdaldemText;
    // Loading GDAL and its libraries takes longer than anything else here: it goes on
    // while the grid is read.
    std::future<const GeoFunctions*> gdal;
    if (byGdal) gdal = std::async(std::launch::async, [] { return &geoFunctions(); });
    HeightRange grid{std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    if (forKey || table.needsHeightRange()) {
        try {
            grid = elevationHeightRange(elevationPath, layout);
        } catch (const FileError& failure) {
            throw FileError(failure.cause(), failure.what(), elevationPath);
        }
    }
    auto colours = byGdal ? std::make_shared<const HeightColours>(
                                gdal.get()->gdaldemHeightColours(table.text(), grid.lowest, grid.highest))
                          : std::make_shared<const HeightColours>(table.gmtColours(grid));
    return {std::move(table), grid, std::move(colours)};
}

}  // namespace quorvel
