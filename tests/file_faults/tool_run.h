#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

// How a tool run ended: its exit status, or the signal that ended it, and what it wrote.
struct ToolRun {
    int exitCode = -1;    // -1 when it did not exit
    int signal = 0;       // the signal that ended it, if one did
    bool timedOut = false;
    std::string out, err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// A tool started as a user's shell starts it (the termination signals at their
// defaults, the standard input empty), its output and errors kept in files of folder.
// The environment given is added to the test's own; QUORVEL_SHIM_* and LD_PRELOAD make
// it run over tests/file_faults' shims.
class RunningTool {
public:
    RunningTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder, const Environment& environment = {});
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    void signal(int sig) const;
    bool finished();
    // Waits at most seconds; a tool still running then is killed and counts as timed out.
    ToolRun wait(int seconds = 60);

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    std::filesystem::path out_, err_;
};

ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder, const Environment& environment = {});

// The environment that preloads the fault shim with the settings given.
Environment withFaultShim(Environment settings);

// Waits, at most seconds, for file to appear; says whether it did.
bool waitForFile(const std::filesystem::path& file, int seconds = 60);

// The temporary files a tool left behind in folder, or in a folder inside it.
std::vector<std::string> temporariesIn(const std::filesystem::path& folder);

inline bool isRoot() { return ::geteuid() == 0; }

}  // namespace quorvel::test
