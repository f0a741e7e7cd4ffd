#pragma once

#include <filesystem>
#include <string>

namespace quorvel::test {

// A small memory file system over a folder, for the faults a user's disk has: full, or
// read-only. Needs the right to mount, which a test run as root has; without it
// mounted() is false and problem() says why.
class MountedFolder {
public:
    MountedFolder(const std::filesystem::path& folder, const char* options);
    ~MountedFolder();
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    bool mounted() const noexcept { return mounted_; }
    const std::string& problem() const noexcept { return problem_; }
    bool makeReadOnly(bool readOnly);

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string problem_;
};

}  // namespace quorvel::test
