#pragma once

#include "map_request.h"

#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr const char* RenderProgramName = "quorvel-render";
inline constexpr const char* RenderVersion = QUORVEL_VERSION;

enum class ImageFileType { Bmp, Png, GeoTiff };

// What one run draws and where it goes, in the settings' own terms.
struct RenderOptions {
    MapRequest map;
    std::vector<std::int16_t> grids;  // Add Grid entries, in the order given
    std::vector<double> gridDegrees;  // other spacings, in degrees, laid after them
    std::filesystem::path output;
    ImageFileType outputType = ImageFileType::Bmp;
    bool worldFile = false;  // a world file and a .prj file beside a BMP or PNG
    bool centreGiven = false;  // --centre was given: a grid other than ETOPO5 is centred on 0 otherwise
    // With frames, output is a folder that takes that many PNG frames of one turn of the
    // map eastwards about the Earth's axis, frame-0000.png first.
    int frames = 0;
};

struct CommandLine {
    enum class Action { Render, ShowHelp, ShowVersion, UsageError };
    Action action = Action::UsageError;
    RenderOptions options;
    std::string message;  // the help text, the version line, or what is wrong
};

// arguments as the process received them, the program's own name first.
CommandLine parseCommandLine(const QStringList& arguments);

std::string usageLine();

// The most frames one turn may be cut into: a tenth of a degree apart.
inline constexpr int MostFrames = 3600;

}  // namespace quorvel
