#include "headless_render.h"

#include "bmp_writer.h"
#include "colour_table_colours.h"
#include "command_line.h"
#include "decimal_text.h"
#include "elevation_file.h"
#include "geo_functions.h"
#include "grid_opening.h"
#include "geographic_system.h"
#include "geotiff_functions.h"
#include "grid_overlay.h"
#include "map_placement.h"
#include "map_request.h"
#include "map_rows.h"
#include "png_writer.h"
#include "projection_functions.h"
#include "region_sampling.h"
#include "regular_file.h"
#include "replacing_file.h"
#include "terminal_progress.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <thread>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace quorvel {

namespace {

std::array<double, 6> geoTransformOf(const MapSettings& settings) {
    if (!isProjectedMap(settings)) return geoTransformFor(settings);
    return projectionFunctions().fitWorld(projectionOf(settings), settings.MapWidth, mapHeightFor(settings)).geoTransform();
}

// A projected map's system, in GeoTIFF keys and in a .prj file, is GDAL's; a plate
// carree map's is known without it.
bool systemNeedsGdal(const MapSettings& settings) { return isProjectedMap(settings); }

}  // namespace

GeoReference placeOf(const MapSettings& settings) {
    const std::array<double, 6> transform = geoTransformOf(settings);
    if (!isProjectedMap(settings)) return geographicReference(transform);
    return geoFunctions().projectedReference(projectionOf(settings), transform);
}

PixelFormat pixelFormatFor(ImageFileType type) {
    switch (type) {
    case ImageFileType::Bmp: return PixelFormat::Bgr24;
    case ImageFileType::Png: return PixelFormat::Rgb24;
    case ImageFileType::GeoTiff: break;
    }
    return PixelFormat::Rgba32;
}

void writePicture(const PictureRows& rows, const MapSettings& settings, const RenderOptions& options,
                  const PictureWriting& writing, ReplacingFile& out) {
    const ByteSink sink = [&out](const void* data, std::size_t size) { out.write(data, size); };
    switch (options.outputType) {
    case ImageFileType::Bmp: writeBmp(rows, sink, writing); return;
    case ImageFileType::Png: writePng(rows, sink, writing); return;
    case ImageFileType::GeoTiff: {
        // Asked for once the pixels are in, so that GDAL, where the keys need it, loads
        // beside the drawing.
        const GeoTiffPlace place{geoTransformOf(settings), [&settings] {
                                     return systemNeedsGdal(settings) ? geoFunctions().geoTiffKeysOf(placeOf(settings))
                                                                       : geographicGeoTiffKeys();
                                 }};
        geoTiffFunctions().writeGeoTiff(rows, place, sink, writing);
        return;
    }
    }
}

std::vector<std::filesystem::path> outputFilesFor(const RenderOptions& options) {
    if (!options.worldFile) return {options.output};
    // The name ends in ".bmp" or ".png", in any case: the command line takes no other
    // with a world file. Its letters give the others', so ".PNG" gets ".PGW" and ".PRJ",
    // the names GIS tools look for.
    const std::string& name = options.output.native();
    const std::string stem = name.substr(0, name.size() - 4), extension = name.substr(name.size() - 4);
    const bool upper = std::isupper(static_cast<unsigned char>(extension[3])) != 0;
    // GDAL looks for its sidecar by that name only, whatever the picture's case.
    return {options.output, stem + extension.substr(0, 2) + extension[3] + (upper ? "W" : "w"),
            stem + (upper ? ".PRJ" : ".prj"), name + ".aux.xml"};
}

std::vector<std::string> worldFileTexts(const MapSettings& settings) {
    const GeoReference place = placeOf(settings);
    const auto& t = place.geoTransform;
    // A world file places the centre of the top-left pixel.
    std::string text;
    for (const double value : {t[1], t[4], t[2], t[5], t[0] + t[1] / 2, t[3] + t[5] / 2}) text += exactDecimal(value) + '\n';
    if (!systemNeedsGdal(settings)) return {text, geographicEsriWkt() + std::string("\n"), geographicPamXml()};
    return {text, geoFunctions().esriWkt(place) + "\n", geoFunctions().pamSystemXml(place)};
}

namespace {

void checkTarget(const std::filesystem::path& file) {
    try {
        ReplacingFile::check(file);
    } catch (const FileError& failure) {
        throw FileError(failure.cause(), failure.what(), file);
    }
}

// Draws the map the settings give and writes it into files, the picture first, all of
// them or none. Progress of the rows goes to progress when there is one.
void drawInto(const MapSettings& settings, const RenderOptions& options, const std::vector<std::filesystem::path>& files,
              TerminalProgress* progress) {
    std::optional<GeoFunctionsPreload> gdal;  // started by the writer below
    MapRows map(settings, options.grids, pixelFormatFor(options.outputType), options.gridDegrees);
    if (progress) map.showProgress([progress](const std::string& caption) { progress->show(caption); });
    // GDAL loads while the rows are coloured, from when the writer's threads run:
    // its load holds the dynamic loader, which a thread being started waits for.
    PictureWriting writing;
    if ((options.outputType == ImageFileType::GeoTiff || options.worldFile) && systemNeedsGdal(settings))
        writing.running = [&gdal] { gdal.emplace(); };
    ReplacingFileSet out(files);
    writePicture(map.rows(), settings, options, writing, out[0]);
    if (progress) map.showFinalProgress();
    if (options.worldFile) {
        const auto texts = worldFileTexts(settings);
        for (std::size_t i = 0; i < texts.size(); ++i) out[i + 1].write(texts[i].data(), texts[i].size());
    }
    out.commit();
}

}  // namespace

std::string frameName(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", k);
    return name;
}

double frameLongitude(double centre, int k, int frames) {
    const double longitude = centre + 360.0 * k / frames;
    return longitude > 180.0 ? longitude - 360.0 : longitude;
}

int runRender(const RenderOptions& options, std::ostream& err, bool errIsTerminal) {
    auto failed = [&](const std::filesystem::path& file, const std::string& reason) {
        reportFailure(RenderProgramName, file.string() + ": " + reason, err);
        return 1;
    };
    const auto files = outputFilesFor(options);
    try {
        // Before the drawing, which would otherwise be lost: a file of the set that
        // replaced a file the map is made from would lose the user's data, and one that
        // cannot be written would be found only at the end. Each is named by itself.
        const std::pair<const std::filesystem::path&, const char*> inputs[] = {
            {options.map.elevationFile, "the elevation file the map is drawn from"},
            {options.map.colourTable, "the colour table the map is coloured by"}};
        auto refusedAsInput = [&](const std::filesystem::path& file) -> std::optional<int> {
            for (const auto& [input, role] : inputs)
                if (!input.empty() && sameFile(file, input))
                    return failed(file, "it is " + input.string() + " itself, " + role + "; give another name");
            return std::nullopt;
        };
        if (options.frames == 0)
            for (const auto& file : files) {
                if (const auto refused = refusedAsInput(file)) return *refused;
                checkTarget(file);
            }
        MapRequest request = options.map;
        if (!readsAsEtopo5File(request.elevationFile)) {
            // Any other grid through GDAL, centred on Greenwich unless asked otherwise.
            try {
                request.source = openGridFile(request.elevationFile);
            } catch (const std::runtime_error& refused) {
                reportFailure(RenderProgramName, refused.what(), err);  // it names the file
                return 1;
            }
            if (!options.centreGiven) request.centreLongitude = 0.0;
        }
        MapSettings settings = settingsFor(request);
        if (settings.Region)
            if (const auto fault = regionFault(*settings.Region, settings.Grid))
                return refuseCommandLine(RenderProgramName, "bad --region: " + *fault, usageLine(), err);
        // A region's height follows its aspect, which near a pole may be thousands of
        // widths: a picture that tall would not be drawn but run out of memory.
        if (const int height = mapHeightFor(settings); height > LargestMapSide)
            return refuseCommandLine(RenderProgramName,
                                     "the map would be " + std::to_string(height) + " pixels high at " +
                                         std::to_string(settings.MapWidth) + " wide, more than " +
                                         std::to_string(LargestMapSide) + "; give a smaller width, or --size WxH",
                                     usageLine(), err);
        for (const double degrees : options.gridDegrees)
            if (const auto fault = gridSpacingFault(settings, degrees))
                return refuseCommandLine(RenderProgramName, "bad --grid value '" + exactDecimal(degrees) + "' (" + *fault + ")",
                                         usageLine(), err);
        // A table file's colours are made before the rows (a millisecond, and the grid's
        // extremes when the table depends on them).
        if (!options.map.colourTable.empty())
            settings.TableColours =
                colourTableFor(options.map.colourTable, settings, false).colours;
        TerminalProgress progress(errIsTerminal ? &err : nullptr);
        try {
            if (options.frames == 0) {
                drawInto(settings, options, files, &progress);
            } else {
                std::error_code made;
                std::filesystem::create_directories(options.output, made);
                if (made) throw FileError(made.value(), "cannot make the folder: " + made.message(), options.output);
                if (!std::filesystem::is_directory(options.output))
                    throw FileError(ENOTDIR, "it is not a folder", options.output);
                const double base = settings.CentreLongitude;
                std::vector<std::filesystem::path> frameFiles;
                for (int k = 0; k < options.frames; ++k) frameFiles.push_back(options.output / frameName(k));
                for (const auto& file : frameFiles) {
                    if (const auto refused = refusedAsInput(file)) return *refused;
                    checkTarget(file);
                }
                // Every frame is the map --centre would give at its longitude: the same
                // settings, made from the request, so that nothing differs but the centre.
                const auto drawFrame = [&](int k) {
                    MapRequest turned = request;
                    turned.centreLongitude = frameLongitude(base, k, options.frames);
                    MapSettings frame = settingsFor(turned);
                    frame.TableColours = settings.TableColours;
                    drawInto(frame, options, {frameFiles[static_cast<std::size_t>(k)]}, nullptr);
                };
                // The first frame alone, on this thread, which PROJ then loads on; the
                // rest a few at a time: a frame's rows run on every core, but its steps
                // before and after them leave cores idle that the next frame's take.
                // The first failure in the frames' order is the one reported.
                // Plain threads, not std::async, whose futures would make the program
                // name the dynamic loader among its libraries.
                constexpr std::size_t FramesAtOnce = 3;
                std::vector<std::exception_ptr> failures(static_cast<std::size_t>(options.frames));
                std::deque<std::pair<int, std::jthread>> drawing;
                const auto finishOldest = [&] {
                    const int k = drawing.front().first;
                    drawing.front().second.join();
                    drawing.pop_front();
                    if (const auto failure = failures[static_cast<std::size_t>(k)]) std::rethrow_exception(failure);
                };
                for (int k = 0; k < options.frames; ++k) {
                    progress.show("Frame " + std::to_string(k + 1) + " of " + std::to_string(options.frames));
                    if (k == 0) {
                        drawFrame(0);
                        continue;
                    }
                    if (drawing.size() >= FramesAtOnce) finishOldest();
                    drawing.emplace_back(k, std::jthread([&, k] {
                                             try {
                                                 drawFrame(k);
                                             } catch (...) {
                                                 failures[static_cast<std::size_t>(k)] = std::current_exception();
                                             }
                                         }));
                }
                while (!drawing.empty()) finishOldest();
            }
            progress.endLine();
        } catch (const MapPassError& failure) {
            progress.endLine();
            return failed(settings.ElevationPath, failure.what());
        } catch (...) {
            progress.endLine();  // so that the reason starts a line of its own
            throw;
        }
    } catch (const ColourFileError& bad) {
        reportFailure(RenderProgramName, bad.what(), err);
        return 1;
    } catch (const FileError& failure) {
        return failed(failure.file().empty() ? options.output : failure.file(), failure.what());
    } catch (const std::bad_alloc&) {
        err << RenderProgramName << ": out of memory\n";
        return 1;
    } catch (const std::exception& failure) {
        return failed(options.output, failure.what());
    }
    return 0;
}

int runCommandLine(const QStringList& arguments, std::FILE* out, std::ostream& err,
                   bool errIsTerminal) {
    const CommandLine command = parseCommandLine(arguments);
    switch (command.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        return showCommandText(RenderProgramName, out, command.message + '\n', err);
    case CommandLine::Action::UsageError:
        return refuseCommandLine(RenderProgramName, command.message, usageLine(), err);
    case CommandLine::Action::Render:
        break;
    }
    return runRender(command.options, err, errIsTerminal);
}

}  // namespace quorvel
