/*
 * Picks the elevation file from a folder listing, stores what follows from the choice in the
 * settings, then opens that file and reads it one record at a time. The name decides the layout,
 * and the layout decides the grid, record length and column limit. Opening takes path, grid and
 * layout from the settings, so they must be filled first.
 */
#include "elevation_file.h"

#include "folder_listing.h"

#include <bit>
#include <stdexcept>

namespace quorvel {

static_assert(std::endian::native == std::endian::little,
              "the wide row layout is read as the machine's own byte order");

// Matches .dat anywhere in the name, so etopo5.dat.old counts too; the search heeds case, so the
// name must be lowered first.
std::int16_t layoutForName(const std::string& lowerName) {
    return lowerName.find(".dat") != std::string::npos ? DatRowLayout : WideRowLayout;
}

std::int16_t columnLimitFor(const GridShape& shape) { return static_cast<std::int16_t>(shape.recordValues - 1); }

std::size_t recordLengthFor(const GridShape& grid) { return 2 * static_cast<std::size_t>(grid.recordValues); }

std::optional<ElevationFileChoice> chooseElevationFile(const std::vector<std::string>& listing) {
    if (listing.empty()) return std::nullopt;
    ElevationFileChoice choice;
    choice.listedName = listing.front();
    choice.lowerName = toLowerAscii(choice.listedName);
    choice.layout = layoutForName(choice.lowerName);
    choice.columnLimit = columnLimitFor(etopo5Shape(choice.layout));
    return choice;
}

void applyElevationFile(MapSettings& settings, const ElevationFileChoice& choice,
                        const std::filesystem::path& folder) {
    settings.ElevationFile = choice.lowerName;
    // Built from the name as listed, because the lowered one may not exist on a case-sensitive
    // file system.
    settings.ElevationPath = folder / choice.listedName;
    settings.FileLayout = choice.layout;
    settings.Grid = etopo5Shape(choice.layout);
    settings.ColumnLimit = choice.columnLimit;
}

bool readsAsEtopo5File(const std::filesystem::path& path) {
    const std::string lower = toLowerAscii(path.filename().string());
    // The name settles it before the disk is touched, so a missing .raw file still gives true.
    if (lower.ends_with(".raw") || lower.find(".dat") != std::string::npos) return true;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return false;
    for (std::int16_t layout : {WideRowLayout, DatRowLayout}) {
        const GridShape grid = etopo5Shape(layout);
        if (size == recordLengthFor(grid) * static_cast<std::uintmax_t>(grid.rows)) return true;
    }
    return false;
}

std::string missingFileMessage(const std::string& currentFolder) {
    return "Please place an ETOPO5 digital elevation file in \nyour " + currentFolder +
           " folder then\nrun Quorvel again.";
}

void openElevationFile(RecordFile& file, const MapSettings& settings) {
    const std::size_t recordLength = recordLengthFor(settings.Grid);
    file.open(settings.ElevationPath, recordLength);
    const auto rows = static_cast<std::uintmax_t>(settings.Grid.rows);
    const std::uintmax_t expected = rows * recordLength;
    const std::uintmax_t size = file.size();
    if (size == expected) return;
    // Closed before the throw, so a caller that catches the error is not left holding the refused
    // file open.
    file.close();
    const bool dat = settings.FileLayout == DatRowLayout;
    throw std::runtime_error(settings.ElevationPath.filename().string() + " is " + std::to_string(size) +
                             " bytes long, not the " + std::to_string(expected) + " bytes of an ETOPO5 file in the " +
                             (dat ? "classic" : "wide") + " layout (" + std::to_string(rows) +
                             " records of " + std::to_string(recordLength) + " bytes, for a name " +
                             (dat ? "holding" : "without") + " \".dat\"). etopo5-import converts other grids into one.");
}

void readRow(RecordFile& file, const GridShape& grid, long n, RowBuffer& buffer) {
    // The read fills a whole record, so the buffer needs its room first; grid must be the one the
    // file was opened with, or the two lengths differ.
    buffer.values.resize(static_cast<std::size_t>(grid.recordValues));
    file.read(n, buffer.values.data());
}

}  // namespace quorvel
