/*
 * Supplies a table of elevation files with wrong lengths, swapped bytes or odd names, each paired
 * with the text a drawing must show. Building the table writes nothing to disk: an entry's write
 * function makes its file when called with a path. Several entries use records(), which lays down
 * wide records and can append stray bytes, while wrongLength() composes the expected message from
 * the size the writer leaves, so the two must change together.
 */
#include "bad_elevation_files.h"

#include "temp_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace quorvel::test {
namespace {

// For arguments that are not negative the heights run from -3000 to 5999: record 1, cell 2 gives 7
// + 26 - 3000 = -2967.
int plain(int record, int cell) { return (record * 7 + cell * 13) % 9000 - 3000; }

void records(const std::filesystem::path& file, int count, std::uintmax_t extraBytes = 0) {
    writeElevationFile(file, false, count, plain);
    if (extraBytes) {
        // Append mode keeps the records just written, where a plain open would truncate them. With
        // 1000 records and 4321 extra bytes the file ends half a record on, at 8646321 bytes.
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << std::string(extraBytes, '\x01');
    }
}

// A file of the wide layout's length whose heights are written most significant byte
// first, as the classic layout has them: 128 m reads as -32768 and -4000 m as 24816.
void classicBytesInWideRecords(const std::filesystem::path& file) {
    writeElevationFile(file, false, 2160, [](int, int cell) {
        const auto v = static_cast<std::uint16_t>(cell % 2 ? 128 : -4000);
        // The shifts work on int, so the cast back to 16 bits drops what v << 8 pushes above them:
        // 0xF060 becomes 0x60F0.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(v << 8 | v >> 8));
    });
}

// A GeoTIFF of the grid's own size, 4320 x 2160 16-bit heights behind its header: a few
// bytes longer than either layout's file.
void geoTiff(const std::filesystem::path& file) {
    // The vector starts zeroed, so all after the header stays 0. Its size, 18662408, is repeated
    // in the table's expected message.
    std::vector<std::uint8_t> bytes(8 + 4320u * 2160u * 2u);
    const std::uint8_t header[] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    writeBytes(file, bytes);
}

// What the drawing says of a file that is not 2160 records of its name's layout.
std::string wrongLength(const std::string& name, std::uintmax_t size, bool dat) {
    return name + " is " + std::to_string(size) + " bytes long, not the " + (dat ? "18662400" : "18666720") +
           " bytes of an ETOPO5 file in the " +
           (dat ? "classic layout (2160 records of 8640 bytes, for a name holding \".dat\")"
                : "wide layout (2160 records of 8642 bytes, for a name without \".dat\")") +
           ". etopo5-import converts other grids into one.";
}

constexpr std::uintmax_t WideRecord = 8642;

}  // namespace

const std::vector<BadElevationFile>& badElevationFiles() {
    // Built at the first call and shared by later ones. The last entry's name is split before "e"
    // because a hex escape takes in every hex digit that follows it.
    static const std::vector<BadElevationFile> files = {
        {"Empty", "etopo5.raw", [](const auto& f) { writeBytes(f, {}); }, 0, wrongLength("etopo5.raw", 0, false),
         false, true},
        {"OneByte", "etopo5.raw", [](const auto& f) { writeBytes(f, {7}); }, 0, wrongLength("etopo5.raw", 1, false),
         false, true},
        {"OneRecordShort", "etopo5.raw", [](const auto& f) { records(f, 2159); }, 0,
         wrongLength("etopo5.raw", 2159 * WideRecord, false), false, true},
        {"RecordCutInHalf", "etopo5.raw", [](const auto& f) { records(f, 1000, 4321); }, 0,
         wrongLength("etopo5.raw", 1000 * WideRecord + 4321, false), false, true},
        {"OneByteTooLong", "etopo5.raw", [](const auto& f) { records(f, 2160, 1); }, 0,
         wrongLength("etopo5.raw", 2160 * WideRecord + 1, false), false, true},
        {"GeoTiffNamedLikeTheFile", "etopo5.tif", geoTiff, 0, wrongLength("etopo5.tif", 18662408, false), false,
         true},
        {"WideFileUnderAClassicName", "etopo5.dat", [](const auto& f) { records(f, 2160); }, 7,
         wrongLength("etopo5.dat", 2160 * WideRecord, true), false, true},
        {"WrongByteOrderScheme1", "etopo5.raw", classicBytesInWideRecords, 1, "Overflow"},
        {"WrongByteOrderScheme2", "etopo5.raw", classicBytesInWideRecords, 2, "Overflow"},
        {"WrongByteOrderScheme8", "etopo5.raw", classicBytesInWideRecords, 8, "Overflow"},
        {"FolderNamedLikeTheFile", "etopo5.raw",
         [](const auto& f) { std::filesystem::create_directory(f); }, 0, "Path/File access error", true},
        {"SpacesAndNonAsciiLetters", "etopo5 Gr\xc3\xb6\xc3\x9f" "e S\xc3\xa3o.raw",
         [](const auto& f) { records(f, 2160); }, 7, ""},
    };
    return files;
}

}  // namespace quorvel::test
