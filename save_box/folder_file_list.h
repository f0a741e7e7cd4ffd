#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The dialog's hidden list of one folder's files. It starts on the current folder and
// reads a folder's names when it is pointed at it, so moving it to a folder that cannot
// be listed fails and leaves it where it stood.
class FolderFileList {
public:
    FolderFileList();

    // The folder it stands on; an error when the current folder could not be read.
    const std::string& path() const;
    void setPath(const std::string& folder);

    // The number of names, an error when it does not fit the 16-bit count.
    std::int16_t count();
    // The name at index (from 0), without its folder.
    const std::string& entry(int index);

private:
    void ensureListed();

    std::optional<std::string> path_;
    int startError_ = 0;
    std::optional<std::vector<std::string>> names_;
};

}  // namespace quorvel
