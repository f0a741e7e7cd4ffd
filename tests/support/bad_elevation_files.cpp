#include "bad_elevation_files.h"

#include "temp_folder.h"

#include <fstream>

namespace quorvel::test {
namespace {

int plain(int record, int cell) { return (record * 7 + cell * 13) % 9000 - 3000; }

void records(const std::filesystem::path& file, int count, std::uintmax_t extraBytes = 0) {
    writeElevationFile(file, false, count, plain);
    if (extraBytes) {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << std::string(extraBytes, '\x01');
    }
}

// Heights written most significant byte first, as the classic layout has them, into a
// file whose name asks for the other layout: 128 m reads as -32768 and -4000 m as 24816.
void classicBytesUnderAWideName(const std::filesystem::path& file) {
    writeElevationFile(file, true, 2160, [](int, int cell) { return cell % 2 ? 128 : -4000; });
}

}  // namespace

const std::vector<BadElevationFile>& badElevationFiles() {
    static const std::vector<BadElevationFile> files = {
        {"Empty", "etopo5.raw", [](const auto& f) { writeBytes(f, {}); }, 0, "Input past end of file"},
        {"OneByte", "etopo5.raw", [](const auto& f) { writeBytes(f, {7}); }, 0, "Input past end of file"},
        // No drawing reads the last record, so a file without it still draws.
        {"OneRecordShort", "etopo5.raw", [](const auto& f) { records(f, 2159); }, 0, ""},
        {"RecordCutInHalf", "etopo5.raw", [](const auto& f) { records(f, 1000, 4321); }, 0,
         "Input past end of file"},
        {"WrongLayoutScheme1", "etopo5.raw", classicBytesUnderAWideName, 1, "Overflow"},
        {"WrongLayoutScheme2", "etopo5.raw", classicBytesUnderAWideName, 2, "Overflow"},
        {"WrongLayoutScheme8", "etopo5.raw", classicBytesUnderAWideName, 8, "Overflow"},
        {"FolderNamedLikeTheFile", "etopo5.raw",
         [](const auto& f) { std::filesystem::create_directory(f); }, 0, "Path/File access error", true},
        {"SpacesAndNonAsciiLetters", "etopo5 Gr\xc3\xb6\xc3\x9f" "e S\xc3\xa3o.raw",
         [](const auto& f) { records(f, 2160); }, 7, ""},
    };
    return files;
}

}  // namespace quorvel::test
