#pragma once

#include "grid_input_error.h"
#include "grid_input_file.h"
#include "grid_input_guard.h"
#include "source_grid.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

// GDAL as the tools that read grids need it, once for the process: its drivers, a block
// cache that bounds what reading takes, raw layouts compared with their files, and the
// guard in front of every file it opens.
void setUpGridInput();

// A failure while GDAL read, told by the guard's reason when the guard refused a file.
template <typename Step>
auto guardedInput(const std::string& input, Step&& step) {
    takeGuardRefusal();
    try {
        return step();
    } catch (const ImportError&) {
        if (auto refusal = takeGuardRefusal())
            throw ImportError(input, problemOfFileBehind(input, refusal->file, refusal->problem));
        throw;
    }
}

// The output may be none of the files the input reads: the tool would replace the
// user's grid with its own.
void checkNotRead(const std::vector<std::filesystem::path>& read, const std::string& input,
                  const std::filesystem::path& output);

// Every check before a cell is read, in order: the file behind the name, the grid itself
// (see openSourceGrid), every file behind it (see checkFilesBehind) and, when output is
// given, that output is none of them. The caller keeps GDAL quiet (QuietGdal) while it
// reads. Throws ImportError naming the input or output.
SourceGrid openCheckedInput(const std::string& input, int band, Coverage coverage,
                            const std::filesystem::path& output = {});

}  // namespace quorvel
