#include "headless_render.h"

#include "colour_table_colours.h"
#include "command_line.h"
#include "geo_functions.h"
#include "grid_overlay.h"
#include "image_file.h"
#include "map_placement.h"
#include "map_request.h"
#include "projection_functions.h"
#include "regular_file.h"
#include "render_map_impl.h"
#include "replacing_file.h"
#include "terminal_surface.h"

#include <QImage>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <thread>

namespace quorvel {

namespace {

// Each height's own 16 bits as its colour value: a picture of the stored values.
std::shared_ptr<const HeightColours> storedValues() {
    std::vector<std::uint32_t> values(HeightColours::Count);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint32_t>(i);
    return std::make_shared<const HeightColours>(std::move(values));
}

// The pixels the pass drew with storedValues(), each coloured by the table.
void recolour(ImageSurface& surface, const MapSampling& sampling, const HeightColours& colours) {
    const std::size_t rows = std::min<std::size_t>(sampling.rows.size(), static_cast<std::size_t>(surface.height()));
    const std::size_t columns = std::min<std::size_t>(sampling.cells.size(), static_cast<std::size_t>(surface.width()));
    std::uint32_t* pixels = surface.argbData();
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint32_t* row = pixels + y * static_cast<std::size_t>(surface.width());
        for (std::size_t x = 0; x < columns; ++x)
            row[x] = argbFromColour(colours[static_cast<std::int16_t>(colourFromArgb(row[x]) & 0xFFFFu)]);
    }
}

}  // namespace

void drawMap(MapSettings& settings, const RenderOptions& options, TerminalSurface& surface,
             std::future<TableColouring>* colourTable) {
    // GDAL loads for as long as a large map takes to draw: the two go side by side. A
    // shaded or projected map waits for the table instead: shading mixes the stored
    // values into colours that are no heights, and a projected map's pixels outside the
    // world hold no stored value to colour afterwards.
    if (colourTable && (settings.ShadedRelief || isProjectedMap(settings) ||
                        colourTable->wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
        settings.TableColours = colourTable->get().colours;
        colourTable = nullptr;
    }
    if (colourTable) settings.TableColours = storedValues();
    // The surface's own type, final, so that every sample's plot is a direct write.
    BasicMapRenderer<TerminalSurface> renderer(settings, surface);
    renderer.RenderMap();
    if (!surface.errors().empty()) return;
    if (colourTable) {
        const TableColouring table = colourTable->get();
        settings.TableColours = table.colours;
        recolour(surface, renderer.sampling(), *table.colours);
    }
    for (std::int16_t grid : options.grids) layGrid(settings, surface, grid, projectionOf(settings));
}

GeoReference geoReferenceFor(const MapSettings& settings) {
    if (!isProjectedMap(settings)) return geoFunctions().geographicReference(geoTransformFor(settings));
    const MapProjection map = projectionOf(settings);
    const ProjectedFit fit = projectionFunctions().fitWorld(map, settings.MapWidth, settings.MapWidth / 2);
    return geoFunctions().projectedReference(map, fit.geoTransform());
}

void writePicture(const ImageSurface& surface, const MapSettings& settings, const RenderOptions& options,
                  ReplacingFile& out) {
    if (options.outputType == ImageFileType::GeoTiff) {
        const auto bytes = geoFunctions().encodeGeoTiff(surface.argbData(), surface.width(), surface.height(),
                                                        geoReferenceFor(settings));
        out.write(bytes.data(), bytes.size());
        return;
    }
    // A view of the surface's pixels: the largest map would otherwise be held twice.
    const QImage image(reinterpret_cast<const uchar*>(surface.argbData()), surface.width(),
                       surface.height(), static_cast<qsizetype>(surface.width()) * 4,
                       QImage::Format_RGB32);
    writeImage(image, out, options.outputType == ImageFileType::Png ? "png" : "bmp");
}

std::vector<std::filesystem::path> outputFilesFor(const RenderOptions& options) {
    if (!options.worldFile) return {options.output};
    // The name ends in ".bmp" or ".png", in any case: the command line takes no other
    // with a world file. Its letters give the others', so ".PNG" gets ".PGW" and ".PRJ",
    // the names GIS tools look for.
    const std::string& name = options.output.native();
    const std::string stem = name.substr(0, name.size() - 4), extension = name.substr(name.size() - 4);
    const bool upper = std::isupper(static_cast<unsigned char>(extension[3])) != 0;
    return {options.output, stem + extension.substr(0, 2) + extension[3] + (upper ? "W" : "w"),
            stem + (upper ? ".PRJ" : ".prj")};
}

std::vector<std::string> worldFileTexts(const MapSettings& settings) {
    const GeoReference reference = geoReferenceFor(settings);
    const auto& t = reference.geoTransform;
    // A world file places the centre of the top-left pixel.
    char text[256];
    std::snprintf(text, sizeof text, "%.17g\n%.17g\n%.17g\n%.17g\n%.17g\n%.17g\n", t[1], t[4], t[2], t[5],
                  t[0] + t[1] / 2, t[3] + t[5] / 2);
    return {text, geoFunctions().esriWkt(reference) + "\n"};
}

namespace {

// The picture, and for a projected map PROJ set up beside it: the kernel's zeroing of a
// large picture's pages and PROJ's loading (its libraries, its database) take some tens
// of milliseconds each and need nothing of each other. PROJ is loaded on this thread: a
// library loaded on another leaves this one's record of thread-local storage for the
// sanitizers' leak check to trip over. A failure to set PROJ up is met again, and
// reported, by the pass.
std::unique_ptr<TerminalSurface> pictureFor(const MapSettings& settings, std::ostream* terminal) {
    auto make = [&] { return std::make_unique<TerminalSurface>(settings.MapWidth, settings.MapWidth / 2, terminal); };
    if (!isProjectedMap(settings)) return make();
    std::unique_ptr<TerminalSurface> surface;
    std::exception_ptr failure;
    {
        const std::jthread allocating([&] {
            try {
                surface = make();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        try {
            projectionFunctions().prepare(projectionOf(settings));
        } catch (const std::exception&) {
        }
    }
    if (failure) std::rethrow_exception(failure);
    return surface;
}

}  // namespace

int runRender(const RenderOptions& options, std::ostream& err, bool errIsTerminal) {
    auto failed = [&](const std::filesystem::path& file, const std::string& reason) {
        err << RenderProgramName << ": " << file.string() << ": " << reason << '\n';
        return 1;
    };
    const auto files = outputFilesFor(options);
    try {
        // Before the drawing, which would otherwise be lost: a picture that replaced the
        // elevation file would lose the user's data, and one that cannot be written
        // would be found only at the end.
        for (const auto& file : files) {
            if (sameFile(file, options.map.elevationFile))
                return failed(file, "it is " + options.map.elevationFile.string() +
                                        " itself, the elevation file the map is drawn from; give another name");
            ReplacingFile::check(file);
        }
        MapSettings settings = settingsFor(options.map);
        std::future<TableColouring> colourTable;
        if (!options.map.colourTable.empty())
            colourTable = colourTableBeside(options.map.colourTable, settings.ElevationPath, settings.FileLayout);
        const std::unique_ptr<TerminalSurface> picture = pictureFor(settings, errIsTerminal ? &err : nullptr);
        TerminalSurface& surface = *picture;
        drawMap(settings, options, surface, colourTable.valid() ? &colourTable : nullptr);
        surface.endProgressLine();
        if (!surface.errors().empty()) return failed(settings.ElevationPath, surface.errors().front());

        ReplacingFileSet out(files);
        writePicture(surface, settings, options, out[0]);
        if (options.worldFile) {
            const auto texts = worldFileTexts(settings);
            for (std::size_t i = 0; i < texts.size(); ++i) out[i + 1].write(texts[i].data(), texts[i].size());
        }
        out.commit();
    } catch (const ColourFileError& bad) {
        err << RenderProgramName << ": " << bad.what() << '\n';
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
