#include "grid_input.h"

#include "grid_input_files.h"
#include "regular_file.h"

#include <cpl_conv.h>
#include <gdal.h>

#include <mutex>

namespace quorvel {

void setUpGridInput() {
    static std::once_flag done;
    std::call_once(done, [] {
        GDALAllRegister();
        // GDAL's block cache would take a twentieth of the machine's memory; reading in
        // blocks needs far less.
        GDALSetCacheMax64(BlockCacheBytes);
        // Raw formats' sizes are compared with their layout only when asked (and then
        // with room for sparse files: checkFilesBehind compares them exactly).
        CPLSetConfigOption("RAW_CHECK_FILE_SIZE", "YES");
        guardGdalFiles();
    });
}

void checkNotRead(const std::vector<std::filesystem::path>& read, const std::string& input,
                  const std::filesystem::path& output) {
    const auto inputFile = fileOfDatasetName(input);
    for (const auto& file : read) {
        if (!sameFile(file, output)) continue;
        if (sameFile(file, inputFile))
            throw ImportError(output, "it is the input, " + input + ", itself; give the output another name");
        throw ImportError(output, "it is " + file.string() + ", which the input reads; give the output another name");
    }
}

SourceGrid openCheckedInput(const std::string& input, int band, Coverage coverage,
                            const std::filesystem::path& output) {
    checkInputFile(input);
    SourceGrid source = guardedInput(input, [&] { return openSourceGrid(input, band, coverage); });
    auto read = guardedInput(input, [&] { return checkFilesBehind(source.dataset.get(), input); });
    read.push_back(fileOfDatasetName(input));
    if (!output.empty()) checkNotRead(read, input, output);
    return source;
}

}  // namespace quorvel
