/*
 * Builds the maps folder's path and the names and paths of the files in it, purely as text,
 * without touching the disk.
 */
#include "maps_folder.h"

#include "folder_listing.h"
#include "folders.h"

#include <cstring>

namespace quorvel {

std::string mapsFolderFor(const std::string& folder) {
    return folder + PathSeparator + MapsFolderName;
}

std::string mapFileName(const std::string& typed) {
    if (typed.find(MapFileExtension) != std::string::npos) return typed;
    const std::size_t length = std::strlen(MapFileExtension);
    // The length test keeps the subtraction from wrapping on names shorter than the extension.
    if (typed.size() >= length && toLowerAscii(typed.substr(typed.size() - length)) == toLowerAscii(MapFileExtension))
        return typed;
    return typed + MapFileExtension;
}

std::string mapFilePath(const std::string& mapsFolder, const std::string& saveName) {
    return mapsFolder + PathSeparator + saveName;
}

}  // namespace quorvel
