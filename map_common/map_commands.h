#pragma once

#include <array>

namespace quorvel {

// The six commands that change the map: the only items of the window whose state a run
// changes. File, Exit, Help and the entries inside the menus stay enabled throughout.
enum class MapCommand { DrawMap, SaveMap, MapSize, WorldMapType, AddGrid, ColourScheme };

// In the order a drawing that ends enables them.
inline constexpr std::array<MapCommand, 6> MapCommands{MapCommand::DrawMap,      MapCommand::SaveMap,
                                                       MapCommand::MapSize,      MapCommand::WorldMapType,
                                                       MapCommand::AddGrid,      MapCommand::ColourScheme};

// The moments of a run at which the commands change.
enum class RunStage {
    Start,          // the window has started; nothing is drawn yet
    MapSizeOpened,  // the Map Size menu has been opened, whether or not a size is chosen
    Drawing,        // Display Map, or a scheme chosen: a drawing runs
    Drawn,          // a drawing has ended
    Failed,         // a drawing met an error: so it stays for the rest of the run
};

// Whether the command is enabled from that stage on. Save Map saves the picture as a
// whole map: it waits for the first drawing, and opening Map Size withholds it until the
// next drawing ends, since a new size leaves a picture that is not the map of it. While
// a drawing runs nothing may change what it reads, nor start a second one; one that
// failed leaves nothing to go on from. The Map Size menu opens only while the commands
// are enabled, so opening it changes Save Map alone.
constexpr bool commandEnabled(RunStage stage, MapCommand command) {
    switch (stage) {
    case RunStage::Start:
    case RunStage::MapSizeOpened:
        return command != MapCommand::SaveMap;
    case RunStage::Drawn:
        return true;
    case RunStage::Drawing:
    case RunStage::Failed:
        break;
    }
    return false;
}

}  // namespace quorvel
