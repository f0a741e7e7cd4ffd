#include "elevation_colour.h"
#include "image_surface.h"
#include "map_placement.h"
#include "recording_surface.h"
#include "map_request.h"
#include "pass_rows_table.h"
#include "relief_shading.h"
#include "render_map.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {
namespace {

using test::RecordingSurface;

constexpr std::int16_t Sea = -1;
// Lowest heights of the twelve relief bands: each marks a record or cell with a colour
// of its own under the banded scheme.
constexpr std::int16_t BandHeights[] = {0, 101, 251, 501, 1001, 1501, 2001, 2501, 3001, 4001, 5001, 5301};

std::uint32_t colourOf(std::int16_t scheme, std::int16_t height) {
    MapSettings s;
    ElevationColour(s, scheme, height);
    return colourValue({s.PenRed, s.PenGreen, s.PenBlue});
}

class RenderMapTest : public ::testing::Test {
protected:
    void writeFile(bool dat, int records, const std::function<int(int, int)>& heightOf) {
        path_ = folder_ / (dat ? "etopo5.dat" : "etopo5.raw");
        test::writeElevationFile(path_, dat, records, heightOf);
    }

    // Settings as the window leaves them after start-up and a map size.
    MapSettings settingsFor(bool dat, std::int16_t width, std::int16_t mode, std::int16_t scheme) {
        EXPECT_EQ(path_.filename() == "etopo5.dat", dat);
        return quorvel::settingsFor({path_, sizeEntryOfWidth(width), mode, scheme});
    }

    static std::vector<std::string> progressCalls(const RecordingSurface& surface) {
        std::vector<std::string> out;
        for (const auto& c : surface.calls())
            if (c.rfind("ShowProgress ", 0) == 0) out.push_back(c.substr(13));
        return out;
    }

    static std::size_t firstRowSamples(const RecordingSurface& surface) {
        return static_cast<std::size_t>(std::count_if(surface.plots().begin(), surface.plots().end(),
                                                      [](const test::Plot& p) { return p.y == 0.0f; }));
    }

    test::TempFolder folder_;
    std::filesystem::path path_;
};

// Which records a whole pass reads, and how many samples each row has.
TEST_F(RenderMapTest, RowsAndSamplesOfACompletePass) {
    for (const test::PassRows& c : test::PassRowsTable) {
        SCOPED_TRACE(testing::Message() << c.width << (c.dat ? " dat" : " wide"));
        std::map<int, std::int16_t> marks;
        for (int k = 0; k < 5; ++k) marks[c.firstRecords[static_cast<std::size_t>(k)]] = BandHeights[k];
        marks[c.lastRecord] = BandHeights[5];
        if (c.width == 4320 && c.dat) {
            marks[2064] = BandHeights[6];
            marks[2160] = BandHeights[7];
        }
        writeFile(c.dat, 2160, [&](int record, int) {
            auto it = marks.find(record);
            return it == marks.end() ? Sea : it->second;
        });
        MapSettings s = settingsFor(c.dat, c.width, 1, 7);
        RecordingSurface surface(c.width, c.width / 2);
        surface.setPlotLimit(5000);
        MapRenderer(s, surface).RenderMap();

        ASSERT_TRUE(surface.errors().empty()) << surface.errors().front();
        auto progress = progressCalls(surface);
        EXPECT_EQ(progress.size(), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(progress.front(), " 0% completed");
        EXPECT_EQ(progress.back(), " 100% completed");
        EXPECT_EQ(firstRowSamples(surface), c.samplesPerRow);
        for (int y = 0; y < 5; ++y) EXPECT_EQ(surface.colourAt(0, y), colourOf(7, BandHeights[y])) << y;
        EXPECT_EQ(surface.colourAt(0, c.rows - 1), colourOf(7, BandHeights[5]));
        if (c.width == 4320 && !c.dat) {  // the bottom row is never drawn
            EXPECT_EQ(surface.colourAt(0, 2159), PictureBackColour);
        }
        if (c.width == 4320 && c.dat) {
            EXPECT_EQ(surface.colourAt(0, 2063), colourOf(7, BandHeights[6]));
            EXPECT_EQ(surface.colourAt(0, 2064), colourOf(7, BandHeights[6]));
            for (int y = 0; y < 2160; ++y)
                ASSERT_NE(surface.colourAt(0, y), colourOf(7, BandHeights[7])) << "record 2160 read at " << y;
        }
    }
}

struct CellCase {
    const char* name;
    std::int16_t width;
    bool dat;
    std::int16_t mode;
    std::vector<std::pair<int, int>> xToCell;
    std::vector<int> neverRead;
};

// Which cell each sample of a row reads, by meridian mode and layout.
TEST_F(RenderMapTest, CellsReadBySampleAndMeridianMode) {
    const CellCase cases[] = {
        {"640 wide identity", 640, false, 1, {{0, 0}, {1, 7}, {2, 14}, {3, 20}, {4, 27}, {639, 4313}}, {}},
        {"640 wide half-turn", 640, false, 0,
         {{0, 2159}, {1, 2166}, {2, 2172}, {3, 2179}, {4, 2186}, {320, 4319}, {321, 7}, {639, 2153}}, {}},
        {"4320 wide half-turn", 4320, false, 0, {{0, 2159}, {2160, 4319}, {2161, 1}, {4319, 2159}}, {0, 4320}},
        {"4320 dat identity", 4320, true, 0, {{2064, 2064}, {2065, 2064}, {4319, 4318}}, {4319}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::int16_t> marks;
        for (auto [x, cell] : c.xToCell)
            if (!marks.count(cell)) marks[cell] = BandHeights[marks.size()];
        for (int cell : c.neverRead) marks[cell] = BandHeights[marks.size()];
        writeFile(c.dat, 2160, [&](int, int cell) {
            auto it = marks.find(cell);
            return it == marks.end() ? Sea : it->second;
        });
        MapSettings s = settingsFor(c.dat, c.width, c.mode, 7);
        RecordingSurface surface(c.width, c.width / 2);
        surface.setPlotLimit(0);
        MapRenderer(s, surface).RenderMap();
        ASSERT_TRUE(surface.errors().empty());
        for (auto [x, cell] : c.xToCell)
            EXPECT_EQ(surface.colourAt(x, 0), colourOf(7, marks[cell])) << "x " << x << " cell " << cell;
        for (int cell : c.neverRead)
            for (int x = 0; x < c.width; ++x)
                ASSERT_NE(surface.colourAt(x, 0), colourOf(7, marks[cell])) << "cell " << cell << " at " << x;
    }
}

// Each centre draws the map with that meridian in the middle and the opposite one at
// the edges, whichever longitude the file's rows start from: the dat layout's at 0, the
// wide layout's at 180W. Cells near 180 and near 0 hold heights of their own, from the
// longitude each layout gives its cells.
TEST_F(RenderMapTest, EachCentreLiesAtTheMiddleOfTheMapInBothLayouts) {
    constexpr std::int16_t NearAntimeridian = 501, NearGreenwich = 3001;
    const struct {
        const char* name;
        std::int16_t meridianMode;
        std::optional<double> centre;
        bool greenwichInTheMiddle;
    } centres[] = {
        {"Centre meridian 180", 0, std::nullopt, false},
        {"Centre meridian 000", 1, std::nullopt, true},
        {"centre 180", 1, 180.0, false},
        {"centre -180", 1, -180.0, false},
        {"centre 0", 0, 0.0, true},
        {"centre 179", 0, 179.0, false},
        {"centre 1", 0, 1.0, true},
    };
    for (bool dat : {false, true}) {
        writeFile(dat, 2160, [dat](int, int cell) {
            const int minutes = ((dat ? cell * 5 : cell * 5 - 180 * 60) % 21600 + 21600) % 21600;
            const int fromGreenwich = std::min(minutes, 21600 - minutes);
            return fromGreenwich <= 3 * 60 ? NearGreenwich : fromGreenwich >= 177 * 60 ? NearAntimeridian : Sea;
        });
        for (const auto& c : centres) {
            SCOPED_TRACE(testing::Message() << c.name << (dat ? " dat" : " wide"));
            MapRequest request{path_, sizeEntryOfWidth(640), c.meridianMode, 7};
            request.centreLongitude = c.centre;
            MapSettings s = quorvel::settingsFor(request);
            ImageSurface surface(640, 320);
            MapRenderer(s, surface).RenderMap();
            ASSERT_TRUE(surface.errors().empty()) << surface.errors().front();
            const std::uint32_t middle = colourOf(7, c.greenwichInTheMiddle ? NearGreenwich : NearAntimeridian);
            const std::uint32_t edge = colourOf(7, c.greenwichInTheMiddle ? NearAntimeridian : NearGreenwich);
            for (int y : {1, 160, 300}) {
                EXPECT_EQ(surface.colourAt(320, y), middle) << "y " << y;
                EXPECT_EQ(surface.colourAt(0, y), edge) << "y " << y;
                EXPECT_EQ(surface.colourAt(639, y), edge) << "y " << y;
                EXPECT_EQ(surface.colourAt(160, y), colourOf(7, Sea)) << "y " << y;
            }
        }
    }
}

TEST_F(RenderMapTest, DisplayMapDisablesThenAPassEnablesTheSixCommandsInOrder) {
    writeFile(false, 2160, [](int, int) { return 10; });
    MapSettings s = settingsFor(false, 640, 0, 0);
    RecordingSurface surface(640, 320);
    surface.setPlotLimit(0);
    MapRenderer(s, surface).drawMap();
    const std::vector<std::string> expected = {
        "SetMenuEnabled m_savemap false", "SetMenuEnabled m_scale false",
        "SetMenuEnabled m_long false",    "SetMenuEnabled m_g false",
        "SetMenuEnabled m_colours false", "SetMenuEnabled m_drawmap false",
        "UsePixelScale",                  "SetBusyPointer false",
        "SetMenuEnabled m_drawmap true",  "SetMenuEnabled m_savemap true",
        "SetMenuEnabled m_scale true",    "SetMenuEnabled m_long true",
        "SetMenuEnabled m_g true",        "SetMenuEnabled m_colours true"};
    EXPECT_EQ(surface.stateCalls(), expected);
    // Each row: the busy pointer once, then its samples, then events and its caption.
    const auto& calls = surface.calls();
    ASSERT_GE(calls.size(), 10u);
    EXPECT_EQ(calls[7], "SetBusyPointer true");
    EXPECT_EQ(calls[8], "ProcessPendingEvents");
    EXPECT_EQ(calls[9], "ShowProgress  0% completed");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetBusyPointer true"), 320);
    EXPECT_EQ(surface.plotCount(), 320u * 640u);
}

// A failing pass shows the error's text alone, stops at once and leaves the map
// commands disabled, the pointer busy and the file open; what it drew stays. A file of
// the wrong length is refused before a row is drawn, and not kept open.
TEST_F(RenderMapTest, ErrorPathForEachCause) {
    // Record 8 is the second row's; cells 2990 to 3010 are first read at x 443.
    auto heights = [](int record, int cell) {
        return record == 8 && cell >= 2990 && cell <= 3010 ? -30000 : 4000;
    };
    struct Cause {
        const char* name;
        int records;         // 0: no file; -1: a folder of that name
        std::string message;
        int drawnRows;
        int cutTo = 0;       // records left once the first row is drawn
        bool fileOpen = true;
    };
    for (const bool shaded : {false, true})
    for (const Cause& c : {Cause{"file cut while drawn", 2160, "Input past end of file", 2, 12},
                           Cause{"no file", 0, "File not found", 0, 0, false},
                           Cause{"a folder", -1, "Path/File access error", 0, 0, false},
                           Cause{"overflow", 2160, "Overflow", 2},
                           Cause{"short file", 12,
                                 "etopo5.raw is 103704 bytes long, not the 18666720 bytes of an ETOPO5 file in "
                                 "the wide layout (2160 records of 8642 bytes, for a name without \".dat\"). "
                                 "etopo5-import converts other grids into one.",
                                 0, 0, false}}) {
        SCOPED_TRACE(c.name + std::string(shaded ? ", shaded" : ""));
        test::TempFolder folder;
        path_ = folder / "etopo5.raw";
        if (c.records > 0)
            test::writeElevationFile(path_, false, c.records, c.message == "Overflow"
                                                                  ? std::function<int(int, int)>(heights)
                                                                  : [](int, int) { return 4000; });
        if (c.records < 0) std::filesystem::create_directory(path_);
        MapSettings s = settingsFor(false, 640, 1, 1);  // records 1, 8, 14: the cut file ends at 12
        s.ShadedRelief = shaded;
        // Shaded, the pass reads the row below before it draws a row: the cut file ends
        // before the second row is drawn.
        const int drawnRows = shaded && c.cutTo == 12 ? 1 : c.drawnRows;
        RecordingSurface surface(640, 320);
        surface.setPlotLimit(0);
        if (c.cutTo > 0)
            surface.atFirstEvents([&] { std::filesystem::resize_file(path_, c.cutTo * WideRecordLength); });
        MapRenderer renderer(s, surface);
        renderer.drawMap();

        ASSERT_FALSE(surface.calls().empty());
        EXPECT_EQ(surface.calls().back(), "ShowErrorMessage " + c.message);
        EXPECT_EQ(surface.errors().size(), 1u);
        for (const auto& call : surface.calls()) {
            EXPECT_FALSE(call.rfind("SetMenuEnabled", 0) == 0 && call.ends_with(" true")) << call;
            EXPECT_NE(call, "SetBusyPointer false");
        }
        EXPECT_EQ(renderer.fileOpen(), c.fileOpen);
        const std::uint32_t drawn = colourOf(1, 4000);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(surface.colourAt(0, y), y < drawnRows ? drawn : PictureBackColour) << y;
        if (c.message == "Overflow") {
            // The row that overflowed keeps the samples before the bad cell (the one just
            // before, shaded, slopes down to it).
            EXPECT_EQ(surface.colourAt(441, 1), drawn);
            EXPECT_NE(surface.colourAt(442, 1), PictureBackColour);
            EXPECT_EQ(surface.colourAt(442, 1) == drawn, !shaded);
            EXPECT_EQ(surface.colourAt(443, 1), PictureBackColour);
            EXPECT_EQ(s.PenGreen, 111);  // the last sample drawn, not the failing one
        }
    }
}

TEST_F(RenderMapTest, ANextPassClosesTheFileAFailedPassLeftOpen) {
    writeFile(false, 2160, [](int, int) { return 1; });
    MapSettings s = settingsFor(false, 640, 0, 0);
    RecordingSurface surface(640, 320);
    surface.setPlotLimit(0);
    surface.atFirstEvents([&] { std::filesystem::resize_file(path_, 10 * WideRecordLength); });
    MapRenderer renderer(s, surface);
    renderer.RenderMap();
    ASSERT_TRUE(renderer.fileOpen());
    writeFile(false, 2160, [](int, int) { return 1; });
    renderer.RenderMap();
    EXPECT_EQ(surface.errors().size(), 1u);
    EXPECT_FALSE(renderer.fileOpen());
}

TEST_F(RenderMapTest, ASecondPassKeepsWhatItDoesNotPlot) {
    writeFile(false, 2160, [](int, int) { return 4000; });
    MapSettings s = settingsFor(false, 4320, 0, 4);
    RecordingSurface surface(4320, 2160);
    surface.setPlotLimit(0);
    surface.PlotPoint(5, 0, 0xFFFFFFu);
    surface.PlotPoint(5, 2159, 0xFFFFFFu);
    MapRenderer(s, surface).RenderMap();
    EXPECT_EQ(surface.colourAt(5, 0), colourOf(4, 4000));
    EXPECT_EQ(surface.colourAt(5, 2159), 0xFFFFFFu);
    // The pen holds the last sample's colour, as the colour routine left it.
    EXPECT_EQ(s.PenRed, 160);
    EXPECT_EQ(s.PenGreen, 160);
    EXPECT_EQ(s.PenBlue, 112);
}

TEST_F(RenderMapTest, ASchemeThatLeavesThePenAloneDrawsInThePenColour) {
    writeFile(false, 2160, [](int, int) { return 4000; });
    MapSettings s = settingsFor(false, 640, 0, 3);
    s.PenRed = 300, s.PenGreen = 2, s.PenBlue = -5;
    RecordingSurface surface(640, 320);
    surface.setPlotLimit(0);
    MapRenderer(s, surface).RenderMap();
    EXPECT_TRUE(surface.errors().empty());
    EXPECT_EQ(surface.colourAt(100, 100), colourValue(255, 2, 0));
}

// Heights that rise and fall at several rates along and across the rows, so that every
// sample's neighbours differ from it and a wrong neighbour shows.
int rollingHeight(int record, int cell) {
    const int along = cell % 360 < 180 ? cell % 360 : 360 - cell % 360;
    return (record * 7) % 1100 + along * 13 + (cell * 31 + record * 17) % 450 - 1500;
}

// The shaded pass draws every row of the plain pass shaded by the relief shading with
// the rows around it: the map's own neighbours, the row itself beyond the first and the
// last, the run wrapping across the map's edges; the calls to the surface are the plain
// pass's, a plot for every sample in the same order.
TEST_F(RenderMapTest, ShadedPassShadesEachRowOfThePlainPassWithItsNeighbours) {
    struct Case {
        std::int16_t width;
        bool dat;
        std::int16_t mode, scheme;
    };
    for (const Case& c : {Case{640, false, 0, 8}, Case{800, true, 1, 5}, Case{4320, false, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << c.width << (c.dat ? " dat" : " wide") << " mode " << c.mode);
        writeFile(c.dat, 2160, rollingHeight);
        MapSettings plainSettings = settingsFor(c.dat, c.width, c.mode, c.scheme);
        MapSettings shadedSettings = plainSettings;
        shadedSettings.ShadedRelief = true;
        RecordingSurface plain(c.width, c.width / 2), shaded(c.width, c.width / 2);
        plain.setPlotLimit(0);
        shaded.setPlotLimit(0);
        MapRenderer(plainSettings, plain).RenderMap();
        MapRenderer renderer(shadedSettings, shaded);
        renderer.RenderMap();
        ASSERT_TRUE(shaded.errors().empty()) << shaded.errors().front();
        EXPECT_EQ(shaded.calls(), plain.calls()) << "reads, events and progress row by row";
        EXPECT_EQ(shaded.plotCount(), plain.plotCount());
        EXPECT_EQ(shadedSettings.PenRed, plainSettings.PenRed);
        EXPECT_EQ(shadedSettings.PenGreen, plainSettings.PenGreen);
        EXPECT_EQ(shadedSettings.PenBlue, plainSettings.PenBlue);

        const MapSampling& sampling = renderer.sampling();
        const auto width = static_cast<std::size_t>(c.width);
        std::vector<std::vector<std::int16_t>> heights(sampling.rows.size(), std::vector<std::int16_t>(width));
        for (std::size_t y = 0; y < heights.size(); ++y)
            for (std::size_t x = 0; x < width; ++x)
                heights[y][x] = static_cast<std::int16_t>(rollingHeight(sampling.rows[y].record, sampling.cells[x]));
        ReliefShading shading(plainSettings.SampleStep);
        std::size_t changed = 0;
        for (std::size_t y = 0; y < sampling.rows.size() && y < width / 2; ++y) {
            const PassRowNeighbours around = passRowNeighbours(plainSettings.Grid, sampling.rows, y);
            const auto &above = heights[around.above], &here = heights[y], &below = heights[around.below];
            std::vector<std::uint32_t> colours(width);
            for (std::size_t x = 0; x < width; ++x) colours[x] = plain.colourAt(static_cast<int>(x), static_cast<int>(y));
            const std::vector<std::uint32_t> unshaded = colours;
            shading.shadeRow({above, here, below, around.recordSpan, plainSettings.SampleStep, around.latitude,
                               metresPerCellOf(plainSettings.Grid)},
                             colours);
            for (std::size_t x = 0; x < width; ++x) {
                ASSERT_EQ(shaded.colourAt(static_cast<int>(x), static_cast<int>(y)), colours[x]) << x << ", " << y;
                changed += colours[x] != unshaded[x];
            }
        }
        EXPECT_GT(changed, width * width / 4) << "most of the map is shaded";
    }
}

// The map's edges are neighbours like any two columns: the full-size map of a world
// turned by half a turn under it is the first map turned by half its width, bit for bit,
// so the columns either side of the seam (now in the middle) are shaded as they were
// at the edges.
TEST_F(RenderMapTest, ShadeHasNoSeamWhereTheMapWraps) {
    auto pictureOf = [&](int turn) {
        writeFile(false, 2160, [turn](int record, int cell) { return rollingHeight(record, (cell + turn) % 4320); });
        MapSettings s = settingsFor(false, 4320, 1, 5);
        s.ShadedRelief = true;
        auto surface = std::make_unique<ImageSurface>(4320, 2160);
        MapRenderer(s, *surface).RenderMap();
        EXPECT_TRUE(surface->errors().empty());
        return surface;
    };
    const auto map = pictureOf(0), turned = pictureOf(2160);
    for (int y = 0; y < 2159; y += 7)
        for (int x = 0; x < 4320; ++x)
            ASSERT_EQ(turned->colourAt(x, y), map->colourAt((x + 2160) % 4320, y)) << x << ", " << y;
}

// Centre Longitude -180 is the meridian of 180: the same settings, so the same picture,
// readout and placement, and PROJ is given the same definition, in every projection.
TEST_F(RenderMapTest, CentreMinus180IsTheMapOf180) {
    writeFile(true, 2160, rollingHeight);
    for (const WorldProjectionInfo& info : WorldProjections) {
        SCOPED_TRACE(info.name);
        auto drawn = [&](double centre) {
            MapRequest request{path_, sizeEntryOfWidth(640), 1, 2};
            request.projection = info.projection;
            request.centreLongitude = centre;
            return quorvel::settingsFor(request);
        };
        const MapSettings west = drawn(-180.0), east = drawn(180.0);
        EXPECT_EQ(west.CentreLongitude, 180.0);
        EXPECT_EQ(west.MeridianMode, east.MeridianMode);
        EXPECT_EQ(isProjectedMap(west), isProjectedMap(east));
        EXPECT_EQ(projDefinition(projectionOf(west)), projDefinition(projectionOf(east)));
        if (!isProjectedMap(west)) {
            EXPECT_EQ(geoTransformFor(west), geoTransformFor(east));
        }
        MapSettings westPass = west, eastPass = east;
        ImageSurface westMap(640, 320), eastMap(640, 320);
        MapRenderer(westPass, westMap).RenderMap();
        MapRenderer(eastPass, eastMap).RenderMap();
        ASSERT_TRUE(westMap.errors().empty()) << westMap.errors().front();
        EXPECT_TRUE(std::equal(westMap.argbData(), westMap.argbData() + 640 * 320, eastMap.argbData()));
    }
}

}  // namespace
}  // namespace quorvel
