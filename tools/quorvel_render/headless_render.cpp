#include "headless_render.h"

#include "grid_overlay.h"
#include "render_map_impl.h"
#include "geo_functions.h"
#include "image_file.h"
#include "map_placement.h"
#include "replacing_file.h"
#include "terminal_surface.h"

#include <QImage>

#include <cstdio>

namespace quorvel {

void drawMap(MapSettings& settings, const RenderOptions& options, TerminalSurface& surface) {
    // The surface's own type, final, so that every sample's plot is a direct write.
    BasicMapRenderer<TerminalSurface>(settings, surface).RenderMap();
    if (!surface.errors().empty()) return;
    for (std::int16_t grid : options.grids) m_grid_Click(settings, surface, grid);
}

void writePicture(const ImageSurface& surface, const MapSettings& settings, const RenderOptions& options) {
    if (options.outputType == ImageFileType::GeoTiff) {
        const auto bytes = geoFunctions().encodeGeoTiff(surface.argbData(), surface.width(), surface.height(),
                                                        geoTransformFor(settings));
        replaceFileWith(options.output, bytes.data(), bytes.size());
        return;
    }
    // A view of the surface's pixels: the largest map would otherwise be held twice.
    const QImage image(reinterpret_cast<const uchar*>(surface.argbData()), surface.width(),
                       surface.height(), static_cast<qsizetype>(surface.width()) * 4,
                       QImage::Format_RGB32);
    writeImageFile(image, options.output, options.outputType == ImageFileType::Png ? "png" : "bmp");
}

std::vector<BesideFile> worldFilesFor(const MapSettings& settings, const std::filesystem::path& picture) {
    const auto t = geoTransformFor(settings);
    // A world file places the centre of the top-left pixel.
    char text[256];
    std::snprintf(text, sizeof text, "%.17g\n%.17g\n%.17g\n%.17g\n%.17g\n%.17g\n", t[1], t[4], t[2], t[5],
                  t[0] + t[1] / 2, t[3] + t[5] / 2);
    const std::string extension = picture.extension().string();  // ".bmp": ".bpw"
    auto worldFile = picture;
    worldFile.replace_extension(extension.substr(0, 2) + extension.substr(extension.size() - 1) + "w");
    auto prjFile = picture;
    prjFile.replace_extension(".prj");
    return {{worldFile, text}, {prjFile, geoFunctions().geographicWkt() + "\n"}};
}

int runRender(const RenderOptions& options, std::ostream& err, bool errIsTerminal) {
    MapSettings settings = settingsFor(options.map);
    TerminalSurface surface(settings.MapWidth, settings.MapWidth / 2,
                            errIsTerminal ? &err : nullptr);
    drawMap(settings, options, surface);
    surface.endProgressLine();
    auto failed = [&](const std::filesystem::path& file, const std::string& reason) {
        err << RenderProgramName << ": " << file.string() << ": " << reason << '\n';
        return 1;
    };
    if (!surface.errors().empty()) return failed(settings.ElevationPath, surface.errors().front());
    try {
        writePicture(surface, settings, options);
    } catch (const std::runtime_error& failure) {
        return failed(options.output, failure.what());
    }
    if (!options.worldFile) return 0;
    std::vector<BesideFile> beside;
    try {
        beside = worldFilesFor(settings, options.output);
    } catch (const std::runtime_error& failure) {
        return failed(options.output, failure.what());
    }
    for (const auto& [file, text] : beside) {
        try {
            replaceFileWith(file, text.data(), text.size());
        } catch (const std::runtime_error& failure) {
            return failed(file, failure.what());
        }
    }
    return 0;
}

int runCommandLine(const QStringList& arguments, std::ostream& out, std::ostream& err,
                   bool errIsTerminal) {
    const CommandLine command = parseCommandLine(arguments);
    switch (command.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        out << command.message << '\n';
        return 0;
    case CommandLine::Action::UsageError:
        err << RenderProgramName << ": " << command.message << '\n' << usageLine() << '\n';
        return 2;
    case CommandLine::Action::Render:
        break;
    }
    return runRender(command.options, err, errIsTerminal);
}

}  // namespace quorvel
