#include "colour_table_colours.h"

#include "error.h"
#include "file_error.h"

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

std::shared_ptr<const HeightColours> coloursOf(const ColourTableFile& table, HeightRange grid) {
    return std::make_shared<const HeightColours>(table.format() == ColourFileFormat::GmtCpt ? table.gmtColours(grid)
                                                                                             : table.gdaldemColours(grid));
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
    const HeightRange grid = gridOf(table, elevationPath, layout, forKey);
    auto colours = coloursOf(table, grid);
    return {std::move(table), grid, std::move(colours)};
}

}  // namespace quorvel
