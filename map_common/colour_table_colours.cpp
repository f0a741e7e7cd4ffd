/*
 * Turns a colour table's name into a colour for each height, ready for drawing or for the key.
 * Both overloads read the table first, then settle the height range, then colour with it, so a bad
 * table is reported before any elevation data is read. The range comes from the elevation file or
 * from the grid source in the settings, and stays the whole 16-bit one when neither the colours
 * nor a key depend on it.
 */
#include "colour_table_colours.h"

#include "error.h"
#include "file_error.h"
#include "map_settings.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace quorvel {

namespace {

constexpr HeightRange WholeRange{std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};

HeightRange gridOf(const ColourTableFile& table, const std::filesystem::path& elevationPath, std::int16_t layout,
                   bool forKey) {
    if (!forKey && !table.needsHeightRange()) return WholeRange;
    try {
        return elevationHeightRange(elevationPath, layout);
    } catch (const FileError& failure) {
        // Said as the drawing would say it, had it read the file first.
        throw FileError(failure.cause(), systemError(failure.cause()).what(), elevationPath);
    }
}

// The format picks the rule, because each colouring call throws std::logic_error for a table of
// the other format.
std::shared_ptr<const HeightColours> coloursOf(const ColourTableFile& table, HeightRange grid) {
    return std::make_shared<const HeightColours>(table.format() == ColourFileFormat::GmtCpt ? table.gmtColours(grid)
                                                                                             : table.gdaldemColours(grid));
}

// The file, or when no file has that name, the GMT master table it names.
ColourTableFile readTable(const std::filesystem::path& tableFile) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as a file and fails in read
    // instead of being taken for a master table's name.
    if (!std::filesystem::exists(std::filesystem::symlink_status(tableFile, error)))
        if (const auto master = gmtMasterTable(tableFile.string())) return ColourTableFile::readGmtMaster(*master);
    return ColourTableFile::read(tableFile);
}

// A grid read through a library: its extremes at a level small enough to read whole.
HeightRange sourceRange(const GridSource& source) {
    const std::vector<GridShape>& levels = source.levels();
    // With levels 16000, 8000 and 4000 columns wide this stops at 4000; if all are wider, the last
    // one is used.
    std::size_t level = 0;
    while (level + 1 < levels.size() && levels[level].columns > 4096) ++level;
    const GridShape& shape = levels[level];
    const std::vector<std::int16_t> heights = source.readBlock(static_cast<int>(level), 0, shape.rows, 0, shape.columns);
    const std::int16_t missing = source.noData().value_or(MissingHeight);
    // The range starts inside out, so the first height with data sets both ends.
    HeightRange range{std::numeric_limits<std::int16_t>::max(), std::numeric_limits<std::int16_t>::min()};
    for (std::int16_t h : heights)
        if (h != missing) range = {std::min(range.lowest, h), std::max(range.highest, h)};
    // Still inside out means no cell had data; checkRange would throw on such a range.
    if (range.lowest > range.highest) return {0, 0};
    return range;
}

}  // namespace

TableColouring colourTableFor(const std::filesystem::path& tableFile, const MapSettings& settings, bool forKey) {
    if (!settings.Source) return colourTableFor(tableFile, settings.ElevationPath, settings.FileLayout, forKey);
    ColourTableFile table = readTable(tableFile);
    const HeightRange grid = forKey || table.needsHeightRange() ? sourceRange(*settings.Source) : WholeRange;
    // Must come before the move below, which leaves the table without its contents.
    auto colours = coloursOf(table, grid);
    return {std::move(table), grid, std::move(colours)};
}

TableColouring colourTableFor(const std::filesystem::path& tableFile, const std::filesystem::path& elevationPath,
                              std::int16_t layout, bool forKey) {
    ColourTableFile table = readTable(tableFile);
    const HeightRange grid = gridOf(table, elevationPath, layout, forKey);
    auto colours = coloursOf(table, grid);
    return {std::move(table), grid, std::move(colours)};
}

}  // namespace quorvel
