#include "colour_table_colours.h"

#include "error.h"
#include "file_error.h"
#include "geo_functions.h"

#include <functional>
#include <future>
#include <limits>

namespace quorvel {

namespace {

HeightRange gridOf(const ColourTableFile& table, const std::filesystem::path& elevationPath, std::int16_t layout,
                   bool forKey) {
    if (!forKey && !table.needsHeightRange())
        return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    try {
        return elevationHeightRange(elevationPath, layout);
    } catch (const FileError& failure) {
        // Said as the drawing would say it, had it read the file first.
        throw FileError(failure.cause(), systemError(failure.cause()).what(), elevationPath);
    }
}

// gdal: the module's functions, or where they are being loaded; for gdaldem text only.
std::shared_ptr<const HeightColours> coloursOf(const ColourTableFile& table, HeightRange grid,
                                               const std::function<const GeoFunctions*()>& gdal) {
    if (table.format() == ColourFileFormat::GmtCpt) return std::make_shared<const HeightColours>(table.gmtColours(grid));
    // GDAL that cannot be loaded, or that fails, leaves the table unusable: said of it.
    try {
        return std::make_shared<const HeightColours>(gdal()->gdaldemHeightColours(table.text(), grid.lowest, grid.highest));
    } catch (const std::runtime_error& failure) {
        throw ColourFileError(table.fileName(), 0, failure.what());
    }
}

// The file, or when no file has that name, the GMT master table it names.
ColourTableFile readTable(const std::filesystem::path& tableFile) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(tableFile, error)))
        if (const auto master = gmtMasterTable(tableFile.string())) return ColourTableFile::readGmtMaster(*master);
    return ColourTableFile::read(tableFile);
}

}  // namespace

TableColouring colourTableFor(const std::filesystem::path& tableFile, const std::filesystem::path& elevationPath,
                              std::int16_t layout, bool forKey) {
    ColourTableFile table = readTable(tableFile);
    // Loading GDAL and its libraries takes longer than anything else here: it goes on
    // while the grid is read.
    std::future<const GeoFunctions*> gdal;
    if (table.format() == ColourFileFormat::GdaldemText)
        gdal = std::async(std::launch::async, [] { return &geoFunctions(); });
    const HeightRange grid = gridOf(table, elevationPath, layout, forKey);
    auto colours = coloursOf(table, grid, [&] { return gdal.get(); });
    return {std::move(table), grid, std::move(colours)};
}

std::future<TableColouring> colourTableBeside(const std::filesystem::path& tableFile,
                                              const std::filesystem::path& elevationPath, std::int16_t layout) {
    ColourTableFile file = readTable(tableFile);
    const bool byGdal = file.format() == ColourFileFormat::GdaldemText;
    auto colour = [table = std::move(file), elevationPath, layout]() mutable {
        const HeightRange grid = gridOf(table, elevationPath, layout, false);
        auto colours = coloursOf(table, grid, [] { return &geoFunctions(); });
        return TableColouring{std::move(table), grid, std::move(colours)};
    };
    // A GMT table's colours take a few milliseconds: ready before the drawing starts.
    if (!byGdal) {
        std::promise<TableColouring> ready;
        ready.set_value(colour());
        return ready.get_future();
    }
    return std::async(std::launch::async, std::move(colour));
}

}  // namespace quorvel
