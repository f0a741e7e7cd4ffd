#include "maps_folder.h"

namespace quorvel {

std::string mapsFolderFor(const std::string& folder) {
    return folder + PathSeparator + MapsFolderName;
}

std::string mapFileName(const std::string& typed) {
    if (typed.find(MapFileExtension) != std::string::npos) return typed;
    return typed + MapFileExtension;
}

std::string mapFilePath(const std::string& mapsFolder, const std::string& saveName) {
    return mapsFolder + PathSeparator + saveName;
}

}  // namespace quorvel
