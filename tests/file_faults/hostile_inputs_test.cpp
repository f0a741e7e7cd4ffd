// Inputs that once crashed a tool, hung it or imported wrong heights with exit 0, each
// made here from the real grid or from a few bytes, and run through the tool that meets
// it as a user runs it: refused with the reason, the existing output byte for byte as it
// was, and nothing left beside it.
#include "shell_command.h"
#include "temp_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> OldBytes{'o', 'l', 'd'};

bool realGridInstalled() { return fs::exists(REAL_ETOPO5_GRID); }

void shell(const std::string& command) {
    if (std::system((command + " >/dev/null").c_str()) != 0) ADD_FAILURE() << "failed: " << command;
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

// Big-endian words of a classic netCDF header.
struct Header {
    std::vector<std::uint8_t> bytes;
    Header& word(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
        return *this;
    }
    Header& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Header& name(const std::string& s) {
        word(static_cast<std::uint32_t>(s.size())).text(s);
        while (bytes.size() % 4) bytes.push_back(0);
        return *this;
    }
};

// A first attribute of 40 MB (a hole in the file), then 0x20000000 variables: the
// netCDF library died on it with SIGSEGV once the check stopped reading.
fs::path headerPastTheLimit(const fs::path& folder) {
    Header h;
    h.text("CDF").bytes.push_back(1);
    h.word(0).word(0x0A).word(1).name("x").word(10);
    h.word(0x0C).word(1).name("a").word(2).word(40'000'000);
    const auto values = h.bytes.size();
    const auto file = folder / "attribute.nc";
    writeBytes(file, h.bytes);
    fs::resize_file(file, values + 40'000'000);
    Header rest;
    rest.word(0x0B).word(0x20000000);
    std::ofstream(file, std::ios::app | std::ios::binary)
        .write(reinterpret_cast<const char*>(rest.bytes.data()), static_cast<std::streamsize>(rest.bytes.size()));
    fs::resize_file(file, fs::file_size(file) + 4096);
    return file;
}

// A 64-bit-offset file declaring 0x20000002 dimensions and giving two: the library asked
// for 28 GB and crashed.
fs::path absurdDimensions(const fs::path& folder) {
    Header h;
    h.text("CDF").bytes.push_back(2);
    h.word(0).word(0x0A).word(0x20000002).name("x").word(4).name("y").word(4);
    h.word(0).word(0).word(0).word(0);
    writeBytes(folder / "dims.nc", h.bytes);
    return folder / "dims.nc";
}

// A global 4 x 4 grid of shorts, with its latitudes and longitudes, and as many empty
// attributes of different names as given, globally or on the grid's variable: GDAL's netCDF driver took
// more than a minute over 300,000, and imported the grid in the end.
fs::path manyAttributes(const fs::path& folder, std::uint32_t count, bool global) {
    // A list of the attribute units, if given, and of the many empty ones, if asked for.
    auto attributes = [count](Header& h, const char* units, bool many) {
        const std::uint32_t length = (units ? 1 : 0) + (many ? count : 0);
        if (length == 0) h.word(0).word(0);
        else h.word(0x0C).word(length);
        if (units) h.name("units").word(2).name(units);
        for (std::uint32_t i = 0; many && i < count; ++i) h.name("a" + std::to_string(i)).word(2).word(0);
    };
    auto header = [&](std::uint32_t begin) {
        Header h;
        h.text("CDF").bytes.push_back(1);
        h.word(0).word(0x0A).word(2).name("lat").word(4).name("lon").word(4);
        attributes(h, nullptr, global);
        h.word(0x0B).word(3);
        const struct {
            const char* name;
            std::vector<std::uint32_t> dimensions;
            const char* units;
            std::uint32_t type, bytes;
        } variables[] = {{"lat", {0}, "degrees_north", 5, 16}, {"lon", {1}, "degrees_east", 5, 16}, {"z", {0, 1}, "m", 3, 32}};
        for (const auto& v : variables) {
            h.name(v.name).word(static_cast<std::uint32_t>(v.dimensions.size()));
            for (auto d : v.dimensions) h.word(d);
            attributes(h, v.units, !global && v.dimensions.size() == 2);
            h.word(v.type).word(v.bytes).word(begin);
            begin += v.bytes;
        }
        return h;
    };
    Header h = header(static_cast<std::uint32_t>(header(0).bytes.size()));
    for (float lat : {-67.5f, -22.5f, 22.5f, 67.5f}) h.word(std::bit_cast<std::uint32_t>(lat));
    for (float lon : {45.0f, 135.0f, 225.0f, 315.0f}) h.word(std::bit_cast<std::uint32_t>(lon));
    for (std::uint32_t cell = 0; cell < 16; cell += 2) h.word(cell << 16 | (cell + 1));
    const auto file = folder / "many.nc";
    writeBytes(file, h.bytes);
    return file;
}

fs::path cutRealGrid(const fs::path& folder, std::uintmax_t length) {
    const auto cut = folder / "cut.cdf";
    fs::copy_file(REAL_ETOPO5_GRID, cut);
    fs::resize_file(cut, length);
    return cut;
}

// A 4 x 4 global VRT over one source: the source's properties given, so that GDAL opens
// it only on the first read of a cell, or not, so that it opens it with the VRT.
fs::path vrtOver(const fs::path& folder, const std::string& source, bool lazily = true) {
    const auto vrt = folder / "grid.vrt";
    writeText(vrt, "<VRTDataset rasterXSize=\"4\" rasterYSize=\"4\">\n"
                   "  <SRS>EPSG:4326</SRS><GeoTransform>0, 90, 0, 90, 0, -45</GeoTransform>\n"
                   "  <VRTRasterBand dataType=\"Int16\" band=\"1\">\n"
                   "    <SimpleSource><SourceFilename relativeToVRT=\"1\">" + source +
                       "</SourceFilename><SourceBand>1</SourceBand>" +
                       (lazily ? "<SourceProperties RasterXSize=\"4\" RasterYSize=\"4\" DataType=\"Int16\" "
                                 "BlockXSize=\"4\" BlockYSize=\"1\"/>"
                               : "") +
                       "</SimpleSource>\n  </VRTRasterBand>\n</VRTDataset>\n");
    return vrt;
}

// The real grid's size as a raw band of a VRT over file.
fs::path rawVrtOver(const fs::path& folder, const std::string& file) {
    const auto vrt = folder / "raw.vrt";
    writeText(vrt, "<VRTDataset rasterXSize=\"4320\" rasterYSize=\"2161\">\n"
                   "  <SRS>EPSG:4326</SRS>\n"
                   "  <GeoTransform>-0.041666666666666667, 0.083333333333333333, 0, 90.041666666666667, 0, "
                   "-0.083333333333333333</GeoTransform>\n"
                   "  <VRTRasterBand dataType=\"Int16\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
                   "    <SourceFilename relativeToVRT=\"1\">" + file + "</SourceFilename>\n"
                   "    <ImageOffset>0</ImageOffset><PixelOffset>2</PixelOffset><LineOffset>8640</LineOffset>\n"
                   "  </VRTRasterBand>\n</VRTDataset>\n");
    return vrt;
}

// The real grid as ENVI in a data type, cut to length.
fs::path cutEnvi(const fs::path& folder, const char* type, std::uintmax_t length) {
    const auto envi = folder / "grid.envi";
    shell("gdal_translate -q -of ENVI -ot " + std::string(type) + " -a_srs EPSG:4326 " + quoted(REAL_ETOPO5_GRID) +
          " " + quoted(envi.string()));
    fs::resize_file(envi, length);
    return envi;
}

fs::path fifo(const fs::path& at) {
    if (::mkfifo(at.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << at;
    return at;
}

struct Command {
    std::vector<std::string> arguments;
    fs::path output;  // what must stay byte for byte; made with OldBytes when missing
};

struct HostileInput {
    const char* name;
    bool import;        // etopo5-import, or else quorvel-render
    bool realGrid;      // needs the real grid
    std::function<Command(const fs::path& folder)> make;
    int exitCode;
    const char* message;  // in the error output; {} stands for the test's folder
};

void PrintTo(const HostileInput& c, std::ostream* os) { *os << c.name; }

Command importing(const fs::path& folder, const fs::path& input, std::vector<std::string> options = {}) {
    options.push_back(input.string());
    options.push_back((folder / "etopo5.raw").string());
    return {options, folder / "etopo5.raw"};
}

const HostileInput hostileInputs[] = {
    // 1, 2, 3: netCDF files the library would crash on or read as fill values, given
    // directly or behind a VRT.
    {"NetcdfHeaderLongerThanTheLimit", true, false,
     [](const fs::path& f) { return importing(f, headerPastTheLimit(f)); }, 1,
     "{}/attribute.nc: not a readable netCDF file: its header runs on past 16 MiB, far longer than any grid's"},
    {"NetcdfWithTooManyGlobalAttributes", true, false,
     [](const fs::path& f) { return importing(f, manyAttributes(f, 300'000, true)); }, 1,
     "{}/many.nc: a list of its header holds 300000 attributes, more than the 8192 netCDF allowed before version "
     "4.5; GDAL would take minutes over them"},
    {"VrtOverNetcdfVariableWithTooManyAttributes", true, false,
     [](const fs::path& f) {
         manyAttributes(f, 300'000, false);
         return importing(f, vrtOver(f, "NETCDF:\"many.nc\":z"));
     },
     1, "{}/grid.vrt: it reads {}/many.nc: a list of its header holds 300001 attributes"},
    {"VrtOverNetcdfWithAbsurdDimensionCount", true, false,
     [](const fs::path& f) {
         absurdDimensions(f);
         return importing(f, vrtOver(f, "NETCDF:\"dims.nc\":z"));
     },
     1, "{}/grid.vrt: it reads {}/dims.nc: not a readable netCDF file: it declares more dimensions than the file "
        "holds"},
    {"VrtOverAbsurdNetcdfFile", true, false,
     [](const fs::path& f) { return importing(f, vrtOver(f, absurdDimensions(f).filename(), false)); }, 1,
     "{}/grid.vrt: it reads {}/dims.nc: not a readable netCDF file: it declares more dimensions"},
    {"VrtOverCutRealGrid", true, true,
     [](const fs::path& f) {
         const auto cut = cutRealGrid(f, 30'000'000);
         shell("cd " + quoted(f.string()) + " && gdal_translate -q -of VRT cut.cdf cut.vrt");
         return importing(f, f / "cut.vrt");
     },
     1, "{}/cut.vrt: it reads {}/cut.cdf: it is cut short: the data of ROSE run to byte 37394632, the file has "
        "30000000 bytes"},
    // 4: raw formats, whose cut part GDAL reads as zeros.
    {"CutEnvi", true, true, [](const fs::path& f) { return importing(f, cutEnvi(f, "Int16", 12'000'000)); }, 1,
     "{}/grid.envi: it is cut short: its cells run to byte 18671040, the file has 12000000 bytes"},
    {"CutEnviAboveHalfItsSize", true, true,
     [](const fs::path& f) { return importing(f, cutEnvi(f, "Float32", 20'000'000)); }, 1,
     "{}/grid.envi: it is cut short: its cells run to byte 37342080, the file has 20000000 bytes"},
    {"VrtRawBandOverCutFile", true, true,
     [](const fs::path& f) {
         cutEnvi(f, "Int16", 12'000'000);
         return importing(f, rawVrtOver(f, "grid.envi"));
     },
     1, "{}/raw.vrt: it reads {}/grid.envi: it is cut short: its cells run to byte 18671040"},
    // 5: sizes that overflowed an int in the warp.
    {"FinerThanOneArcSecond", true, false,
     [](const fs::path& f) {
         writeText(f / "huge.vrt", "<VRTDataset rasterXSize=\"716000000\" rasterYSize=\"358000000\">"
                                   "<SRS>EPSG:4326</SRS><GeoTransform>-180, 5.027932960893855e-07, 0, 90, 0, "
                                   "-5.027932960893855e-07</GeoTransform><VRTRasterBand dataType=\"Int16\" "
                                   "band=\"1\"/></VRTDataset>");
         return importing(f, f / "huge.vrt", {"--fill", "7"});
     },
     1, "{}/huge.vrt: it has 716000000 x 358000000 cells, finer than one arc-second"},
    // 6: files that block a reader forever, behind a VRT.
    {"VrtOverFifoOpenedOnFirstRead", true, false,
     [](const fs::path& f) {
         fifo(f / "grid.tif");
         return importing(f, vrtOver(f, "grid.tif"));
     },
     1, "{}/grid.vrt: it reads {}/grid.tif: it is a FIFO, not a regular file"},
    {"VrtOverFifoOpenedAtOnce", true, false,
     [](const fs::path& f) {
         fifo(f / "grid.tif");
         return importing(f, vrtOver(f, "grid.tif", false));
     },
     1, "{}/grid.vrt: it reads {}/grid.tif: it is a FIFO, not a regular file"},
    {"VrtOverNetcdfSubdatasetOnFifo", true, false,
     [](const fs::path& f) {
         fifo(f / "grid.nc");
         return importing(f, vrtOver(f, "NETCDF:\"grid.nc\":z"));
     },
     1, "{}/grid.vrt: it reads {}/grid.nc: it is a FIFO, not a regular file"},
    {"VrtRawBandOverFifo", true, false,
     [](const fs::path& f) {
         fifo(f / "grid.raw");
         return importing(f, rawVrtOver(f, "grid.raw"));
     },
     1, "{}/raw.vrt: it reads {}/grid.raw: it is a FIFO, not a regular file"},
    {"VrtRawBandOverEndlessDevice", true, false,
     [](const fs::path& f) {
         const auto vrt = rawVrtOver(f, "grid.raw");
         writeText(vrt, std::regex_replace(textOf(vrt), std::regex("relativeToVRT=\"1\">grid.raw"), ">/dev/zero"));
         return importing(f, vrt);
     },
     1, "{}/raw.vrt: it reads /dev/zero: it is a character device, not a regular file"},
    // 7: the output is what the input reads.
    {"OutputIsTheInput", true, true,
     [](const fs::path& f) {
         fs::copy_file(REAL_ETOPO5_GRID, f / "grid.cdf");
         return Command{{(f / "grid.cdf").string(), (f / "grid.cdf").string()}, f / "grid.cdf"};
     },
     1, "{}/grid.cdf: it is the input, {}/grid.cdf, itself; give the output another name"},
    {"OutputIsALinkToTheInput", true, true,
     [](const fs::path& f) {
         fs::copy_file(REAL_ETOPO5_GRID, f / "grid.cdf");
         fs::create_symlink("grid.cdf", f / "etopo5.raw");
         return Command{{(f / "grid.cdf").string(), (f / "etopo5.raw").string()}, f / "grid.cdf"};
     },
     1, "{}/etopo5.raw: it is the input, {}/grid.cdf, itself"},
    {"OutputIsAHardLinkToTheInput", true, true,
     [](const fs::path& f) {
         fs::copy_file(REAL_ETOPO5_GRID, f / "grid.cdf");
         fs::create_hard_link(f / "grid.cdf", f / "etopo5.raw");
         return Command{{(f / "grid.cdf").string(), (f / "etopo5.raw").string()}, f / "grid.cdf"};
     },
     1, "{}/etopo5.raw: it is the input, {}/grid.cdf, itself"},
    {"OutputIsASourceOfTheInput", true, true,
     [](const fs::path& f) {
         fs::copy_file(REAL_ETOPO5_GRID, f / "grid.cdf");
         shell("cd " + quoted(f.string()) + " && gdal_translate -q -of VRT grid.cdf grid.vrt");
         return Command{{(f / "grid.vrt").string(), (f / "grid.cdf").string()}, f / "grid.cdf"};
     },
     1, "{}/grid.cdf: it is {}/grid.cdf, which the input reads; give the output another name"},
    {"PictureIsTheElevationFile", false, false,
     [](const fs::path& f) {
         writeElevationFile(f / "etopo5.bmp", false, 2160, [](int record, int cell) { return record + cell; });
         return Command{{"--size", "640x320", "--output", (f / "etopo5.bmp").string(), (f / "etopo5.bmp").string()},
                    f / "etopo5.bmp"};
     },
     1, "{}/etopo5.bmp: it is {}/etopo5.bmp itself, the elevation file the map is drawn from"},
    // 8: heights in a unit that is not a length.
    {"HeightsNotInALength", true, false,
     [](const fs::path& f) {
         shell("gdal_create -q -of GTiff -outsize 360 180 -ot Int16 -a_srs EPSG:4326 -a_ullr 0 90 360 -90 " +
               quoted((f / "grid.tif").string()));
         shell("gdal_translate -q -of VRT " + quoted((f / "grid.tif").string()) + " " +
               quoted((f / "celsius.vrt").string()));
         writeText(f / "celsius.vrt", std::regex_replace(textOf(f / "celsius.vrt"), std::regex("<ColorInterp>"),
                                                         "<UnitType>degC</UnitType><ColorInterp>"));
         return importing(f, f / "celsius.vrt");
     },
     1, "{}/celsius.vrt: its heights are in 'degC', not in metres, kilometres, feet or US survey feet"},
    // 19: a file's name or content reaches the terminal escaped: an escape sequence in
    // it once retitled the terminal.
    {"EscapeSequenceInTheInputName", true, false,
     [](const fs::path& f) { return importing(f, f / "\x1b]0;owned\x07.tif"); }, 1,
     "{}/\\x1b]0;owned\\x07.tif: cannot open it: No such file or directory"},
    {"EscapeSequenceInAColourTable", false, false,
     [](const fs::path& f) {
         writeElevationFile(f / "etopo5.raw", false, 2160, [](int record, int cell) { return record + cell; });
         writeText(f / "bad.cpt", "0 255 0 0 100 255 0 0\nB \x1b]0;owned\x07\n");
         return Command{{"--colours", (f / "bad.cpt").string(), "--output", (f / "map.bmp").string(),
                         (f / "etopo5.raw").string()},
                        f / "map.bmp"};
     },
     1, "{}/bad.cpt: line 2: unknown colour name '\\x1b]0'"},
    // 12: one block larger than the memory the import reads with.
    {"BlockLargerThanTheBlockCache", true, false,
     [](const fs::path& f) {
         shell("gdal_create -q -of GTiff -outsize 43200 800 -ot Int16 -burn 1 -a_srs EPSG:4326 -a_ullr 0 90 360 -90 "
               "-co COMPRESS=DEFLATE -co BLOCKYSIZE=800 " + quoted((f / "strip.tif").string()));
         return importing(f, f / "strip.tif");
     },
     1, "{}/strip.tif: it is stored in blocks of 43200 x 800 cells, 66 MiB each, more than the 64 MiB"},
    // 13: where the output goes is checked before the input is even opened.
    {"OutputInAMissingFolderBeforeABadInput", true, false,
     [](const fs::path& f) {
         fifo(f / "grid.tif");
         Command run = importing(f, vrtOver(f, "grid.tif"));
         run.arguments.back() = (f / "missing" / "etopo5.raw").string();
         return run;
     },
     1, "{}/missing/etopo5.raw: cannot create a temporary file beside it: No such file or directory"},
    {"EmptyOutputName", true, true,
     [](const fs::path& f) { return Command{{REAL_ETOPO5_GRID, ""}, f / "etopo5.raw"}; }, 2, "OUTPUT is empty"},
    {"PictureInAMissingFolderBeforeABadElevationFile", false, false,
     [](const fs::path& f) {
         return Command{{"--output", (f / "missing" / "map.bmp").string(), fifo(f / "etopo5.raw").string()},
                        f / "map.bmp"};
     },
     1, "{}/missing/map.bmp: cannot create a temporary file beside it: No such file or directory"},
};

class HostileInputs : public ::testing::TestWithParam<HostileInput> {};

TEST_P(HostileInputs, AreRefusedAndLeaveTheOutputAsItWas) {
    const HostileInput& c = GetParam();
    if (c.realGrid && !realGridInstalled()) GTEST_SKIP() << "the real grid is not installed: " << REAL_ETOPO5_GRID;
    TempFolder folder;
    const Command run = c.make(folder.path());
    if (!fs::exists(run.output)) writeBytes(run.output, OldBytes);
    const auto before = readBytes(run.output);
    const auto names = namesIn(folder.path());

    const ToolRun done = runTool(c.import ? ETOPO5_IMPORT_COMMAND : QUORVEL_RENDER_COMMAND, run.arguments,
                                 folder.path());
    EXPECT_FALSE(done.timedOut) << "the tool hung";
    EXPECT_EQ(done.signal, 0) << "the tool died";
    EXPECT_EQ(done.exitCode, c.exitCode) << done.err;
    const std::string message = std::regex_replace(c.message, std::regex("\\{\\}"), folder.path().string());
    EXPECT_NE(done.err.find(message), std::string::npos) << done.err;
    EXPECT_TRUE(std::none_of(done.err.begin(), done.err.end(),
                             [](unsigned char c) { return (c < 0x20 && c != '\n') || c == 0x7f; }))
        << "a control character reached the terminal: " << done.err;
    EXPECT_TRUE(readBytes(run.output) == before) << "the existing output changed";
    EXPECT_EQ(namesIn(folder.path()), names);
    EXPECT_EQ(temporariesIn(folder.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Tools, HostileInputs, ::testing::ValuesIn(hostileInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// On a machine whose memory runs out, each tool says so, in those words, and leaves the
// output as it was: the import at the warp's 75 MB grid, the drawing at its first
// buffer of 256 KiB (it holds no picture: its rows go straight into the file).
TEST(OutOfMemory, IsReportedAsSuch) {
    if (QUORVEL_SANITIZED) GTEST_SKIP() << "the allocation limit would bypass the sanitizer's allocator";
    if (!realGridInstalled()) GTEST_SKIP() << "the real grid is not installed: " << REAL_ETOPO5_GRID;
    TempFolder folder;
    writeElevationFile(folder / "etopo5.raw", false, 2160, [](int record, int cell) { return record + cell; });
    writeBytes(folder / "out.raw", OldBytes);
    writeBytes(folder / "map.bmp", OldBytes);
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        const char* limit;
        std::string message;
    } cases[] = {
        {ETOPO5_IMPORT_COMMAND, {REAL_ETOPO5_GRID, (folder / "out.raw").string()}, "67108864",
         std::string(REAL_ETOPO5_GRID) + ": GDAL cannot set up the warp: out of memory: "},
        {QUORVEL_RENDER_COMMAND,
         {"--size", "4320x2160", "--output", (folder / "map.bmp").string(), (folder / "etopo5.raw").string()},
         "131072", "quorvel-render: out of memory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const ToolRun run = runTool(c.program, c.arguments, folder.path(),
                                    {{"LD_PRELOAD", QUORVEL_ALLOCATION_SHIM}, {"QUORVEL_SHIM_LARGEST_ALLOCATION", c.limit}});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(readBytes(folder / "out.raw"), OldBytes);
    EXPECT_EQ(readBytes(folder / "map.bmp"), OldBytes);
    EXPECT_EQ(temporariesIn(folder.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvel::test
