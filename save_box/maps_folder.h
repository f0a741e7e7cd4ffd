#pragma once

#include <string>

namespace quorvel {

// Folders and names are joined as texts (see PathSeparator).
inline constexpr const char* MapsFolderName = "Maps";
inline constexpr const char* MapFileExtension = ".BMP";

// The maps folder under folder.
std::string mapsFolderFor(const std::string& folder);

// The name a map is saved under: as typed, with ".BMP" appended unless the name already
// holds it ("a.BMP.old" stays as it is) or ends in it in any case ("map.bmp" too).
std::string mapFileName(const std::string& typed);

// Where a map named saveName is written.
std::string mapFilePath(const std::string& mapsFolder, const std::string& saveName);

}  // namespace quorvel
