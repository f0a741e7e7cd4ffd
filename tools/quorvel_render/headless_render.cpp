#include "headless_render.h"

#include "grid_overlay.h"
#include "render_map_impl.h"
#include "image_file.h"
#include "terminal_surface.h"

#include <QImage>

namespace quorvel {

void drawMap(MapSettings& settings, const RenderOptions& options, TerminalSurface& surface) {
    // The surface's own type, final, so that every sample's plot is a direct write.
    BasicMapRenderer<TerminalSurface>(settings, surface).RenderMap();
    if (!surface.errors().empty()) return;
    for (std::int16_t grid : options.grids) m_grid_Click(settings, surface, grid);
}

std::optional<std::string> writePicture(const ImageSurface& surface,
                                        const std::filesystem::path& file, ImageFileType type) {
    // A view of the surface's pixels: the largest map would otherwise be held twice.
    const QImage image(reinterpret_cast<const uchar*>(surface.argbData()), surface.width(),
                       surface.height(), static_cast<qsizetype>(surface.width()) * 4,
                       QImage::Format_RGB32);
    try {
        writeImageFile(image, file, type == ImageFileType::Png ? "png" : "bmp");
    } catch (const FileError& failure) {
        return failure.what();
    }
    return std::nullopt;
}

int runRender(const RenderOptions& options, std::ostream& err, bool errIsTerminal) {
    MapSettings settings = settingsFor(options.map);
    TerminalSurface surface(settings.MapWidth, settings.MapWidth / 2,
                            errIsTerminal ? &err : nullptr);
    drawMap(settings, options, surface);
    surface.endProgressLine();
    if (!surface.errors().empty()) {
        err << RenderProgramName << ": " << settings.ElevationPath.string() << ": "
            << surface.errors().front() << '\n';
        return 1;
    }
    if (auto failure = writePicture(surface, options.output, options.outputType)) {
        err << RenderProgramName << ": " << options.output.string() << ": " << *failure << '\n';
        return 1;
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
