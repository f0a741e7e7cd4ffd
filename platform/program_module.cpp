/*
 * Looks for a module at paths relative to the running executable and returns the first entry point
 * found. Reasons for failed candidates are gathered along the way and end up in the one exception
 * thrown after the last.
 */
#include "program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace quorvel {

void* programModuleEntry(const char* moduleName, const char* entryName, const char* what) {
    std::error_code ec;
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    std::vector<std::filesystem::path> candidates;
    // If the link cannot be read the list stays empty, and control falls through to the throw.
    if (!ec)
        candidates = {folder / moduleName, folder / QUORVEL_MODULES_FROM_BIN / moduleName,
                      folder / QUORVEL_MODULES_FROM_PROGRAM_DIR / moduleName};
    std::string problems;
    for (const auto& candidate : candidates) {
        if (!std::filesystem::exists(candidate)) continue;
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            problems += std::string("; ") + ::dlerror();
            continue;
        }
        // The module stays loaded, since the returned address points into it.
        if (void* entry = ::dlsym(module, entryName)) return entry;
        problems += "; " + candidate.string() + " has no entry point";
    }
    throw std::runtime_error(std::string("cannot load ") + what + " (" + moduleName + ")" + problems);
}

}  // namespace quorvel
