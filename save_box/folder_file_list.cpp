/*
 * Keeps a folder and the names in it, read on first need and then held until setPath reads another
 * folder. A current folder that cannot be read is remembered by the constructor and thrown only
 * when the path is asked for.
 */
#include "folder_file_list.h"

#include "error.h"
#include "folder_listing.h"

#include <filesystem>
#include <limits>
#include <system_error>

namespace quorvel {

namespace {

// Every file of the folder, named or not with an extension.
constexpr const char* AllFiles = "*.*";

}  // namespace

FolderFileList::FolderFileList() {
    std::error_code ec;
    auto current = std::filesystem::current_path(ec);
    if (ec)
        startError_ = ec.value();
    else
        path_ = current.string();
}

const std::string& FolderFileList::path() const {
    if (!path_) throw systemError(startError_);
    return *path_;
}

void FolderFileList::setPath(const std::string& folder) {
    // Listed into a local first: if this throws, the old path and names are both still in place.
    auto names = listFiles(folder, AllFiles);
    path_ = folder;
    names_ = std::move(names);
}

void FolderFileList::ensureListed() {
    if (!names_) names_ = listFiles(path(), AllFiles);
}

std::int16_t FolderFileList::count() {
    ensureListed();
    if (names_->size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        throw overflowError();
    return static_cast<std::int16_t>(names_->size());
}

const std::string& FolderFileList::entry(int index) {
    ensureListed();
    // A negative index is caught before the cast would turn it into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= names_->size())
        throw subscriptOutOfRangeError();
    return (*names_)[static_cast<std::size_t>(index)];
}

}  // namespace quorvel
