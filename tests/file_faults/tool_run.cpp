/*
 * Starts a program as a child process, polls it until it ends, and turns its wait status and two
 * log files into a ToolRun. The constructor forks and returns in the parent at once, so a test can
 * signal the child or wait for a file to appear before it calls wait. The process id and the
 * reaped flag are shared by the polling, the timeout and the destructor, which together collect
 * the child one time.
 */
#include "tool_run.h"

#include "shell_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

void pauseBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

}  // namespace

RunningTool::RunningTool(const std::string& program, const std::vector<std::string>& arguments,
                         const fs::path& folder, const Environment& environment)
    : out_(folder / "tool.stdout"), err_(folder / "tool.stderr") {
    // The strings own the bytes that argv and envp point into, so they must stay unchanged once
    // the pointers are taken. Both arrays are built before the fork because allocating memory in
    // the child could deadlock.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings;
    // An inherited variable that the caller also sets is dropped, so the child sees one entry per
    // such name, with the caller's value.
    for (char** entry = environ; *entry; ++entry) {
        const std::string setting = *entry;
        const auto name = setting.substr(0, setting.find('='));
        if (std::none_of(environment.begin(), environment.end(), [&](const auto& e) { return e.first == name; }))
            settings.push_back(setting);
    }
    for (const auto& [name, value] : environment) settings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + program);
    if (pid_ > 0) return;
    // The child: only calls that are safe after fork.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals stay ignored across execve, so a test run started with SIGINT ignored would
    // otherwise pass that on.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(sig, SIG_DFL);
    // A signal that dumps core (SIGQUIT) must not leave a core file in the test's folder.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Status 127 stands for a child that could not open its files or start the program; _exit
    // skips the parent's exit handlers and buffered output.
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
}

RunningTool::~RunningTool() {
    // Once reaped, the process id may belong to another process, so it must not be killed.
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
}

void RunningTool::signal(int sig) const { ::kill(pid_, sig); }

bool RunningTool::finished() {
    // With WNOHANG, waitpid gives 0 while the child still runs, and its id once when it has ended.
    if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
}

ToolRun RunningTool::wait(int seconds) {
    ToolRun run;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!finished()) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            reaped_ = true;
            run.timedOut = true;
            break;
        }
        pauseBriefly();
    }
    // After a timeout exitCode stays -1 and signal 0, so the SIGKILL sent here is not mistaken for
    // the tool's own end.
    if (!run.timedOut && WIFEXITED(status_)) run.exitCode = WEXITSTATUS(status_);
    if (!run.timedOut && WIFSIGNALED(status_)) run.signal = WTERMSIG(status_);
    run.out = textOf(out_);
    run.err = textOf(err_);
    std::error_code ignored;
    // The logs are removed so that a test comparing the folder before and after the run doesn't
    // find them.
    fs::remove(out_, ignored);
    fs::remove(err_, ignored);
    return run;
}

ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder,
                const Environment& environment) {
    RunningTool tool(program, arguments, folder, environment);
    return tool.wait();
}

Environment withFaultShim(Environment settings) {
    settings.emplace_back("LD_PRELOAD", QUORVEL_FAULT_SHIM);
    // A sanitizer build's runtime must otherwise come first among the libraries.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // This entry replaces the inherited one, so the old options are carried over: "a=1" becomes
    // "a=1:verify_asan_link_order=0", and an unset or empty value gets no colon.
    settings.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                              "verify_asan_link_order=0");
    return settings;
}

bool waitForFile(const fs::path& file, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > until) return false;
        pauseBriefly();
    }
    return true;
}

std::vector<std::string> temporariesIn(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".quorvel-")) found.push_back(entry.path().string());
    return found;
}

}  // namespace quorvel::test
