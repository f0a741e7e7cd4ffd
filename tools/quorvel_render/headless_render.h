#pragma once

#include "geo_reference.h"
#include "map_settings.h"
#include "render_command_line.h"

#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

class ReplacingFile;

// The pixels each format's writer stores, in which the map's rows are coloured.
PixelFormat pixelFormatFor(ImageFileType type);

// Where the map lies, for a GeoTIFF and a world file: the geotransform and the
// coordinate system, the plate carree maps' in latitude and longitude, the projected
// ones' in their projection's metres.
GeoReference placeOf(const MapSettings& settings);

// Writes the picture in the options' format into out, which the caller commits, its rows
// coloured as writing says. Throws what the rows throw, FileError, or std::runtime_error
// from GDAL's part.
void writePicture(const PictureRows& rows, const MapSettings& settings, const RenderOptions& options,
                  const PictureWriting& writing, ReplacingFile& out);

// The files a run writes, the picture first: with a world file, the world file (".bpw"
// beside a ".bmp", ".pgw" beside a ".png", in the picture's case), the ".prj" file, and
// GDAL's sidecar, the picture's name and ".aux.xml".
std::vector<std::filesystem::path> outputFilesFor(const RenderOptions& options);

// What the world file, the .prj file and the sidecar hold, in that order.
std::vector<std::string> worldFileTexts(const MapSettings& settings);

// The name of frame k (from 0) of --frames: frame-0000.png and on.
std::string frameName(int k);
// The centre longitude of frame k of that many of one turn eastwards from centre (from
// -180 to 180), within -180 to 180 as --centre takes it.
double frameLongitude(double centre, int k, int frames);

// A whole run: checks where the files go, draws, writes them all or none, and returns
// the exit status (0, or 1 when the drawing or the writing failed, with the reason on
// err). Progress goes to err only when it is a terminal.
int runRender(const RenderOptions& options, std::ostream& err, bool errIsTerminal);

// The command: exit status 0, 1, or 2 for a usage error. Help and version go to out.
int runCommandLine(const QStringList& arguments, std::FILE* out, std::ostream& err,
                   bool errIsTerminal);

}  // namespace quorvel
