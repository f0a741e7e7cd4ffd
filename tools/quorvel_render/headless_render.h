#pragma once

#include "image_surface.h"
#include "map_settings.h"
#include "render_command_line.h"
#include "terminal_surface.h"

#include <QStringList>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

// Display Map and then Add Grid for each grid asked for, on the surface. The pass's
// error, if it failed, is what the surface was shown; no grid is laid after one.
void drawMap(MapSettings& settings, const RenderOptions& options, TerminalSurface& surface);

// Writes the picture whole or not at all: an existing file is either replaced by the
// complete new one or left as it was. Throws std::runtime_error with the reason.
void writePicture(const ImageSurface& surface, const MapSettings& settings, const RenderOptions& options);

// The files a world file beside the picture needs, with what each holds: the world file
// (".bpw" beside a ".bmp", ".pgw" beside a ".png") and the ".prj" file.
struct BesideFile {
    std::filesystem::path file;
    std::string text;
};
std::vector<BesideFile> worldFilesFor(const MapSettings& settings, const std::filesystem::path& picture);

// A whole run: draws, writes, and returns the exit status (0, or 1 when the drawing or
// the writing failed, with the reason on err). Progress goes to err only when it is a
// terminal.
int runRender(const RenderOptions& options, std::ostream& err, bool errIsTerminal);

// The command: exit status 0, 1, or 2 for a usage error.
int runCommandLine(const QStringList& arguments, std::ostream& out, std::ostream& err,
                   bool errIsTerminal);

}  // namespace quorvel
