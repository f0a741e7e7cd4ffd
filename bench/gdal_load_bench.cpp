// What a run that colours a map by gdaldem text pays for GDAL, as quorvel-render would
// pay it: loading a module linked with GDAL (and GDAL's 113 libraries with it), then the
// first table built through it. One run per process, since a library loads only once.
//
//     gdal_load_bench MODULE COLOUR_TEXT                      load, build
//     gdal_load_bench MODULE COLOUR_TEXT ELEVATION_FILE MODE  one 4320 x 2160 pass
//
// With an elevation file, the in-process part of a 4320 x 2160 map: MODE "pass" is the
// drawing pass alone (scheme 7 stands in for a table: its look-up costs the same) and a
// sweep through a 65,536-entry table over every pixel; "after" loads GDAL and builds
// the table first, then the pass and sweep; "beside" loads and builds on a thread while
// the pass draws, and sweeps once both are done; "process" does the same in a process
// of its own (this program again, which writes the table to a pipe), so that loading
// GDAL's libraries does not contend with the pass for the one address space. Prints
// the phases in milliseconds.

#include "colour_table_file.h"
#include "image_surface.h"
#include "map_request.h"
#include "render_map_impl.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using BuildColours = int (*)(const char*, std::size_t, int, int, std::uint32_t*);
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class BenchSurface final : public quorvel::ImageSurface {
public:
    using ImageSurface::ImageSurface;
};

struct GdalTable {
    double loadMs = 0, buildMs = 0;
    bool ok = false;
    std::vector<std::uint32_t> colours = std::vector<std::uint32_t>(65536);
};

void loadAndBuild(const char* module, const std::string& text, GdalTable& out) {
    const auto start = Clock::now();
    void* handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    auto build = handle ? reinterpret_cast<BuildColours>(dlsym(handle, "quorvel_bench_gdaldem_colours")) : nullptr;
    const auto loaded = Clock::now();
    out.ok = build && build(text.data(), text.size(), -10376, 7833, out.colours.data()) == 0;
    out.loadMs = ms(loaded - start);
    out.buildMs = ms(Clock::now() - loaded);
    if (!handle) std::fprintf(stderr, "%s\n", dlerror());
}

// The table made by a process of its own, read from its pipe once the pass is done.
struct TableProcess {
    pid_t pid = -1;
    int pipe = -1;

    void start(const char* self, const char* module, const char* text) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        char* args[] = {const_cast<char*>(self), const_cast<char*>(module), const_cast<char*>(text),
                        const_cast<char*>("-"), const_cast<char*>("emit"), nullptr};
        if (posix_spawn(&pid, self, &actions, nullptr, args, environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        pipe = fds[0];
    }
    bool finish(GdalTable& out) {
        auto* bytes = reinterpret_cast<char*>(out.colours.data());
        std::size_t got = 0;
        const std::size_t want = out.colours.size() * sizeof(std::uint32_t);
        for (ssize_t n; got < want && (n = ::read(pipe, bytes + got, want - got)) > 0;) got += static_cast<std::size_t>(n);
        ::close(pipe);
        int status = 0;
        ::waitpid(pid, &status, 0);
        out.ok = got == want && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return out.ok;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: gdal_load_bench MODULE COLOUR_TEXT [ELEVATION_FILE pass|after|beside]\n");
        return 2;
    }
    const auto start = Clock::now();
    const quorvel::ColourTableFile table = quorvel::ColourTableFile::read(argv[2]);
    GdalTable gdal;
    if (argc == 3) {
        loadAndBuild(argv[1], table.text(), gdal);
        std::printf("load %.2f build %.2f\n", gdal.loadMs, gdal.buildMs);
        return gdal.ok ? 0 : 1;
    }
    const std::string mode = argv[4];
    if (mode == "emit") {
        loadAndBuild(argv[1], table.text(), gdal);
        const auto* bytes = reinterpret_cast<const char*>(gdal.colours.data());
        std::size_t put = 0;
        const std::size_t size = gdal.colours.size() * sizeof(std::uint32_t);
        for (ssize_t n; put < size && (n = ::write(1, bytes + put, size - put)) > 0;) put += static_cast<std::size_t>(n);
        return gdal.ok && put == size ? 0 : 1;
    }
    TableProcess process;
    if (mode == "process") process.start("/proc/self/exe", argv[1], argv[2]);
    std::thread beside;
    if (mode == "after") loadAndBuild(argv[1], table.text(), gdal);
    if (mode == "beside") beside = std::thread([&] { loadAndBuild(argv[1], table.text(), gdal); });
    const auto drawStart = Clock::now();
    quorvel::MapSettings settings = quorvel::settingsFor({argv[3], quorvel::sizeEntryOfWidth(4320), 1, 7});
    BenchSurface surface(4320, 2160);
    quorvel::BasicMapRenderer<BenchSurface>(settings, surface).RenderMap();
    const auto drawn = Clock::now();
    if (beside.joinable()) beside.join();
    if (mode == "process") process.finish(gdal);
    const auto joined = Clock::now();
    // The pixels through the table, as a pass that stored heights would colour them.
    auto* pixels = const_cast<std::uint32_t*>(surface.argbData());
    const std::uint32_t* colours = gdal.colours.data();
    for (std::size_t i = 0; i < std::size_t{4320} * 2160; ++i) pixels[i] = 0xFF000000u | colours[pixels[i] & 0xFFFFu];
    const auto end = Clock::now();
    std::printf("mode %s load %.2f build %.2f pass %.2f wait %.2f sweep %.2f total %.2f\n", mode.c_str(), gdal.loadMs,
                gdal.buildMs, ms(drawn - drawStart), ms(joined - drawn), ms(end - joined), ms(end - start));
    return mode == "pass" || gdal.ok ? 0 : 1;
}
