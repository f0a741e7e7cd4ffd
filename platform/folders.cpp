/*
 * Turns file system errors into a plain false through the error_code overload.
 */
#include "folders.h"

#include <system_error>

namespace quorvel {

bool createFolder(const std::filesystem::path& path) noexcept {
    std::error_code ec;
    bool created = std::filesystem::create_directory(path, ec);
    return created && !ec;
}

}  // namespace quorvel
