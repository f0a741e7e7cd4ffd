/*
 * Sorts the command line into a request and probes for a display server, all without the toolkit.
 * The parser keeps the platform and display options it passes over, and the display check reads
 * them back, so that both judge the same choice the toolkit will be given. The check walks the
 * candidate platforms in order and stops at the first that is usable, trying a real connection for
 * X and Wayland. Environment variables fill in whatever the command line leaves open.
 */
#include "start_checks.h"

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

namespace quorvel {

namespace {

// The toolkit's own options, which it takes off the command line itself.
constexpr std::array<std::string_view, 15> ToolkitOptionsWithValue{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display", "geometry",
    "name", "title", "visual"};
constexpr std::array<std::string_view, 5> ToolkitFlags{"reverse", "widgetcount", "nograb", "dograb", "sync"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

// A variable that is set but empty counts as unset, so callers need only test for null.
const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool xServerAnswers(const std::string& display) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // object is released in either case.
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool waylandAnswers() {
    const char* name = environment("WAYLAND_DISPLAY");
    if (!name) name = "wayland-0";
    std::string path = name;
    // An absolute name is used as it stands, while a relative one lies in the runtime folder:
    // wayland-1 with /run/user/1000 gives /run/user/1000/wayland-1.
    if (path.front() != '/') {
        const char* runtime = environment("XDG_RUNTIME_DIR");
        if (!runtime) return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    // A path as long as the array is refused too, because the copy below also writes the
    // terminating null.
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Connecting shows that something is listening; a socket file left behind by a server that has
    // ended would pass a mere test for existence.
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// The platforms the toolkit will try, in its order: the ones asked for, else the
// desktop session's, else X.
std::vector<std::string> platformsTried(const CommandLine& line) {
    std::string names = line.platform;
    if (names.empty() && environment("QT_QPA_PLATFORM")) names = environment("QT_QPA_PLATFORM");
    if (names.empty()) {
        const char* session = environment("XDG_SESSION_TYPE");
        return session && std::string_view(session) == "wayland" ? std::vector<std::string>{"wayland", "xcb"}
                                                                 : std::vector<std::string>{"xcb"};
    }
    std::vector<std::string> platforms;
    std::istringstream list(names);
    // For example, "wayland;xcb:a=b" gives wayland and then xcb, and empty items are dropped.
    for (std::string name; std::getline(list, name, ';');)
        if (!name.empty()) platforms.push_back(name.substr(0, name.find(':')));  // options after a colon
    return platforms;
}

}  // namespace

// Reads from left to right and returns at the first help, version or refused argument, so "--help
// --bogus" shows the help while "--bogus --help" is refused.
CommandLine readCommandLine(int argc, const char* const argv[]) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            line.request = CommandLine::Request::Help;
            return line;
        }
        if (argument == "--version" || argument == "-v") {
            line.request = CommandLine::Request::Version;
            return line;
        }
        // The toolkit takes its options with one dash or two, and a value after a
        // blank or an equals sign.
        std::string_view name = argument;
        // Drops one of two dashes so that both spellings go the same way: "--platform=xcb" becomes
        // "-platform=xcb", then the name "platform" with the value "xcb". A lone "-" or "--" is
        // left with one character, fails the next test and ends up refused.
        if (name.substr(0, 2) == "--") name.remove_prefix(1);
        if (name.size() > 1 && name.front() == '-') {
            name.remove_prefix(1);
            const std::size_t equals = name.find('=');
            const std::string_view bare = name.substr(0, equals);
            // A flag given with a value, such as "-sync=1", does not match here and is refused
            // below.
            if (among(ToolkitFlags, bare) && equals == std::string_view::npos) continue;
            if (among(ToolkitOptionsWithValue, bare)) {
                // The next argument is consumed whatever it looks like, even with a leading dash,
                // so it is never taken for the grid file. An option at the very end gets an empty
                // value and is not refused.
                std::string value;
                if (equals != std::string_view::npos)
                    value = name.substr(equals + 1);
                else if (i + 1 < argc)
                    value = argv[++i];
                else
                    value = "";
                // Only these two values matter to the display check; when one is repeated, the
                // last wins.
                if (bare == "platform") line.platform = value;
                if (bare == "display") line.display = value;
                continue;
            }
        }
        // One grid file to open; a second is more likely a slip than a wish.
        if (!argument.starts_with('-') && line.gridFile.empty()) {
            line.gridFile = argument;
            continue;
        }
        line.request = CommandLine::Request::Refused;
        line.refused = argument;
        return line;
    }
    return line;
}

std::optional<std::string> missingDisplay(const CommandLine& line) {
    for (const std::string& platform : platformsTried(line)) {
        // Tests the start of the name, so variants such as "wayland-egl" are probed like the plain
        // platform.
        if (platform.rfind("xcb", 0) == 0) {
            // The option on the command line outranks DISPLAY; with neither, no connection is
            // tried and the next platform has its turn.
            const std::string display = !line.display.empty()          ? line.display
                                        : environment("DISPLAY") ? environment("DISPLAY")
                                                                 : "";
            if (!display.empty() && xServerAnswers(display)) return std::nullopt;
        } else if (platform.rfind("wayland", 0) == 0) {
            if (waylandAnswers()) return std::nullopt;
        } else {
            return std::nullopt;  // draws without a display server (offscreen, vnc, a frame buffer)
        }
    }
    // Reached only when no platform in the list was usable. The display named follows the same
    // precedence as the probe above.
    const char* display = environment("DISPLAY");
    if (!line.display.empty()) display = line.display.c_str();
    return display ? "no display found: the X server " + std::string(display) + " does not answer"
                   : std::string("no display found: DISPLAY is not set");
}

}  // namespace quorvel
