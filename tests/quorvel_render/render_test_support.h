#pragma once

#include "image_surface.h"
#include "map_request.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::test {

// Heights that differ from one cell and one record to the next, across every band and
// gradient of the schemes, so a cell or record read in the wrong place shows.
int scrambledHeight(int record, int cell);

// Full-size files of both layouts with scrambledHeight, written once per test run:
// "etopo5.raw" (wide) and "ETOPO5.DAT" (dat, a name that only lower-cased holds ".dat").
const std::filesystem::path& fullWideFile();
const std::filesystem::path& fullDatFile();

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs quorvel-render with the arguments, stdout and stderr captured (neither is a
// terminal), or another program (one that starts quorvel-render in its own way). Gives
// up, and fails the test, after two minutes.
ProcessResult runRenderCommand(const QStringList& arguments, const std::filesystem::path& workingFolder,
                               const char* program = QUORVEL_RENDER_COMMAND);

// A path as a program's argument.
QString pathArgument(const std::filesystem::path& path);

// Runs one of GDAL's or PROJ's own tools and gives what it printed; a tool that fails
// fails the test.
QByteArray toolOutput(const QString& program, const QStringList& arguments);

// The map drawn by the core on the in-memory surface, as the window would draw it, with
// the grids laid over it in the order given.
ImageSurface referenceMap(const MapRequest& request, const std::vector<std::int16_t>& grids);

// Every pixel of the image file equals the surface's.
::testing::AssertionResult sameAsImageFile(const ImageSurface& expected,
                                           const std::filesystem::path& imageFile);

}  // namespace quorvel::test
