#include "folders.h"

#include <system_error>

namespace quorvel {

bool createFolder(const std::filesystem::path& path) noexcept {
    std::error_code ec;
    bool created = std::filesystem::create_directory(path, ec);
    return created && !ec;
}

std::filesystem::path programFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

}  // namespace quorvel
