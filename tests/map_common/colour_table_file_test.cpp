#include "colour_table_file.h"
#include "gmt_own_colours.h"
#include "shell_command.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace quorvel {
namespace {

const std::filesystem::path GmtTables = "/usr/share/gmt/cpt";
// The real grid's heights (data/etopo5.raw from ferret-datasets' ETOPO5).
constexpr HeightRange RealGrid{-10376, 7833};

// Binary mode writes the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete when the next line reads it.
void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// GMT's own colours (gmt grdimage with the file) for every height of the grid.
void expectGmtColours(const std::filesystem::path& table, HeightRange grid) {
    if (!test::GmtPainter::available()) return;  // the rest of a test holds without GMT
    std::string where;
    EXPECT_EQ(test::GmtPainter(grid).differences(table.string(), ColourTableFile::read(table).gmtColours(grid), where), 0)
        << table << ":" << where;
}

Rgb rgbOf(const ColourTableFile& table, HeightRange grid, std::int16_t height) {
    return table.gmtColours(grid).rgb(height);
}

TEST(ColourTableFile, EveryGmtTableReads) {
    if (!std::filesystem::is_directory(GmtTables)) GTEST_SKIP() << GmtTables << " is missing (package gmt-common)";
    int tables = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GmtTables)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpt") continue;
        ++tables;
        // Caught for each table, so that one unreadable file is reported and the walk goes on to
        // the rest.
        try {
            const ColourTableFile table = ColourTableFile::read(entry.path());
            EXPECT_EQ(table.format(), ColourFileFormat::GmtCpt);
            table.gmtColours(RealGrid);
            // A table of slices leaves the categories empty and a table of single heights leaves
            // the slices empty; only both empty is wrong.
            EXPECT_FALSE(table.key(RealGrid).slices.empty() && table.key(RealGrid).categories.empty());
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
    // Keeps an almost empty folder from passing with hardly anything read.
    EXPECT_GE(tables, 100);
}

// Hard breaks, B, F and N lines, annotations and labels, and every colour form: names in
// any case, r/g/b, #rrggbb, grey levels, h-s-v, three numbers, "-" at either end or
// both, a transparency; levels that land on exact halves.
constexpr const char* HandMadeTable = R"(# COLOR_MODEL = RGB
-8000	black	-4000	0/0/253	; deep
-4000	#1E90FF	-200	30/144/255
-200	NavyBlue	0	dodgerblue1
0	0/97/71	100	120-0.5-0.6	L
100	gray80	1000	200
1000	255 128 0	4000	128 64 32
4000	-	4500	-
4500	tomato	5000	-
5000	lightbrown@30	8000	white
B	10/20/30
F	250-0.2-1
N	128
)";

TEST(ColourTableFile, HandMadeTable) {
    test::TempFolder folder;
    const std::filesystem::path file = folder / "hand-made.txt";
    writeText(file, HandMadeTable);
    const ColourTableFile table = ColourTableFile::read(file);
    ASSERT_EQ(table.format(), ColourFileFormat::GmtCpt);
    EXPECT_FALSE(table.needsHeightRange());
    expectGmtColours(file, RealGrid);

    struct Expected {
        std::int16_t height;
        Rgb colour;
    };
    const Expected expected[] = {
        {-8001, {10, 20, 30}},     // B
        {-8000, {0, 0, 0}},        // the first low colour
        {-6000, {0, 0, 126}},      // 126.5 to even, as GMT's rint
        {-4001, {0, 0, 253}},      // 252.94 just below the break
        {-4000, {30, 144, 255}},   // a boundary is the upper slice's
        {-200, {0, 0, 128}},       // navyblue
        {0, {0, 97, 71}},          // the hinge: the land slice's low colour
        {100, {204, 204, 204}},    // gray80
        {550, {202, 202, 202}},    // 204 - 0.5 x 4 = 202
        {1000, {255, 128, 0}},     // three numbers
        {4250, {255, 255, 255}},   // "- -", unpainted
        {4750, {255, 99, 71}},     // "tomato -": flat in its low colour
        {5000, {235, 190, 85}},    // lightbrown, its transparency left out
        {8000, {255, 255, 255}},   // the top takes the last high colour
        {8001, {212, 204, 255}},   // F: 250-0.2-1 is 212.5, 204, 255
    };
    const HeightColours colours = table.gmtColours(RealGrid);
    for (const Expected& e : expected) {
        const Rgb c = colours.rgb(e.height);
        EXPECT_EQ(c, e.colour) << e.height << " m: " << +c.red << "/" << +c.green << "/" << +c.blue;
    }
    // 0 -> 100 m ends at 120-0.5-0.6: (76.5, 153, 76.5); at 50 m red is 38.25.
    EXPECT_EQ(colours.rgb(50), (Rgb{38, 125, 74}));

    const ColourTableKey key = table.key(RealGrid);
    EXPECT_EQ(key.kind, ColourTableKey::Kind::Continuous);
    ASSERT_EQ(key.slices.size(), 9u);
    EXPECT_EQ(key.slices.front().low, -8000);
    EXPECT_EQ(key.slices[3].highColour, (Rgb{76, 153, 76}));
    EXPECT_EQ(key.slices.back().high, 8000);
    EXPECT_EQ(key.below, (Rgb{10, 20, 30}));  // the grid reaches -10376 m
    EXPECT_EQ(key.above, std::nullopt);        // and no higher than 7833 m
}

// GMT interpolates a table in HSV under "hsv" and "+HSV", and in RGB under "HSV": one
// slice from hue 0 to hue 360 is the whole rainbow, or red all the way.
TEST(ColourTableFile, HsvTablesInterpolateInHsvAsGmtDoes) {
    test::TempFolder folder;
    const std::string slices = "0 0-1-1 360 360-1-1\n360 red 720 0-1-1\n720 0 1 1 800 240 1 1\nB blue\nF 120 1 0.5\n";
    for (const char* model : {"hsv", "+HSV", "+hsv", "HSV"}) {
        SCOPED_TRACE(model);
        const bool inHsv = std::string(model) != "HSV";
        const std::filesystem::path file = folder / "rainbow.cpt";
        writeText(file, std::string("# COLOR_MODEL = ") + model + "\n" + slices);
        expectGmtColours(file, RealGrid);
        const HeightColours colours = ColourTableFile::read(file).gmtColours(RealGrid);
        EXPECT_EQ(colours.rgb(60), inHsv ? (Rgb{255, 255, 0}) : (Rgb{255, 0, 0}));
        EXPECT_EQ(colours.rgb(180), inHsv ? (Rgb{0, 255, 255}) : (Rgb{255, 0, 0}));
        EXPECT_EQ(colours.rgb(300), inHsv ? (Rgb{255, 0, 255}) : (Rgb{255, 0, 0}));
        EXPECT_EQ(colours.rgb(500), (Rgb{255, 0, 0}));
        EXPECT_EQ(colours.rgb(760), inHsv ? (Rgb{0, 255, 0}) : (Rgb{128, 0, 128}));
        EXPECT_EQ(colours.rgb(-1), (Rgb{0, 0, 255}));
        EXPECT_EQ(colours.rgb(801), (Rgb{0, 128, 0}));  // 127.5
        // The key's bar runs through the rainbow; with RGB it is still not all steps.
        EXPECT_EQ(ColourTableFile::read(file).key(RealGrid).kind, ColourTableKey::Kind::Continuous);
    }
}

// A "# CYCLIC" table wraps every height outside it into it, as GMT does a phase or a
// hue: the colours repeat every span, and the key has no colours beyond the table.
TEST(ColourTableFile, CyclicTablesWrapAsGmtDoes) {
    test::TempFolder folder;
    const std::filesystem::path file = folder / "phase.cpt";
    writeText(file, "# Phases\n# CYCLIC\n0 red 100 blue\n100 blue 250 0/255/0\nB black\nF white\n");
    expectGmtColours(file, {-1000, 1000});
    const ColourTableFile table = ColourTableFile::read(file);
    const HeightColours colours = table.gmtColours(RealGrid);
    for (const int h : {-7750, -500, -250, 250, 500, 7750}) EXPECT_EQ(colours.rgb(static_cast<std::int16_t>(h)), (Rgb{255, 0, 0})) << h;
    for (const int h : {-200, 300, 5050}) EXPECT_EQ(colours.rgb(static_cast<std::int16_t>(h)), colours.rgb(50)) << h;
    EXPECT_EQ(colours.rgb(50), (Rgb{128, 0, 128}));  // 127.5 to even
    const ColourTableKey key = table.key(RealGrid);
    EXPECT_EQ(key.slices.size(), 2u);
    EXPECT_FALSE(key.below || key.above);
}

// Lines may end in LF, CR LF or CR alone (old Mac files), in either format.
TEST(ColourTableFile, EveryKindOfLineEnd) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        const ColourTableFile cpt =
            ColourTableFile::parse("ends.cpt", "# COLOR_MODEL = RGB" + end + "0 red 100 blue" + end + "100 blue 200 white" +
                                                   end + end + "B black" + end);
        EXPECT_EQ(cpt.key(RealGrid).slices.size(), 2u);
        EXPECT_EQ(cpt.gmtColours(RealGrid).rgb(-1), (Rgb{0, 0, 0}));
        const ColourTableFile text = ColourTableFile::parse("ends.txt", "0 0 0 255" + end + "100 red # shallow" + end);
        ASSERT_EQ(text.key(RealGrid).slices.size(), 1u);
        EXPECT_EQ(text.key(RealGrid).slices[0].highColour, (Rgb{255, 0, 0}));
        EXPECT_EQ(text.text(), "0 0 0 255\n100 red\n");
        const std::pair<const char*, std::string> bad[] = {
            {"bad.cpt", "0 0 0 255 10 0 0 255" + end + end + "10 0 0 300 20 0 0 0" + end},
            {"bad.txt", "0 0 0 255" + end + end + "10 0 0 300" + end}};
        for (const auto& [name, lines] : bad) {
            try {
                ColourTableFile::parse(name, lines);
                ADD_FAILURE() << name << " was read";
            } catch (const ColourFileError& error) {
                EXPECT_EQ(error.line(), 3) << error.what();
            }
        }
    }
}

TEST(ColourTableFile, StretchedTablesAndTheirKeys) {
    // [-1, 1]: 0 at sea level, each half to the grid's extreme on its side.
    const ColourTableFile hinged =
        ColourTableFile::parse("hinged.cpt", "-1 black 0 blue\n0 green 0.5 yellow\n0.5 yellow 1 white\n");
    // Its heights run from -1 to 1, so they mean nothing in metres until a grid's extremes are
    // known.
    EXPECT_TRUE(hinged.needsHeightRange());
    // -500 m is half of the way down to -1000, so it lies midway from black to blue: 127.5,
    // rounded to 128. Upwards the scale is another one: 1500 of 3000 m is 0.5, where yellow
    // begins.
    EXPECT_EQ(rgbOf(hinged, {-1000, 3000}, -500), (Rgb{0, 0, 128}));
    EXPECT_EQ(rgbOf(hinged, {-1000, 3000}, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(rgbOf(hinged, {-1000, 3000}, 1500), (Rgb{255, 255, 0}));
    // The key gives its bounds in metres for this grid: -1 becomes -1000, 0.5 becomes 1500 and 1
    // becomes 3000.
    const ColourTableKey key = hinged.key({-1000, 3000});
    ASSERT_EQ(key.slices.size(), 3u);
    EXPECT_EQ(key.slices[0].low, -1000);
    EXPECT_EQ(key.slices[1].low, 0);
    EXPECT_EQ(key.slices[1].high, 1500);
    EXPECT_EQ(key.slices[2].high, 3000);
    // A stretched table reaches exactly to the grid's extremes, so no height is left over on
    // either side.
    EXPECT_FALSE(key.below || key.above);
    // A grid without sea leaves the negative half no heights at all.
    EXPECT_EQ(hinged.key({200, 3000}).slices.size(), 2u);

    // [0, 1] over the grid's span; a grid of one height gets the top colour.
    const ColourTableFile unit = ColourTableFile::parse("unit.cpt", "0 0 0.5 100\n0.5 100 1 200\n");
    // Here sea level has no special place. 50 m is 150 of the 400 m span, or 0.375, which is three
    // quarters of the way through the first slice: 75.
    EXPECT_EQ(rgbOf(unit, {-100, 300}, 50), (Rgb{75, 75, 75}));
    EXPECT_EQ(rgbOf(unit, {42, 42}, 42), (Rgb{200, 200, 200}));
    EXPECT_EQ(unit.key({42, 42}).slices.size(), 1u);

    // Other tables are in metres: a grid reaching past them gets B and F in its key.
    const ColourTableFile stepped =
        ColourTableFile::parse("stepped.cpt", "0 red 10 red\n10 blue 20 blue\nB white\n");
    EXPECT_FALSE(stepped.needsHeightRange());
    // The grid passes both ends of the table. Below comes from the B line; there is no F line, so
    // above is the last slice's blue. Each slice has one colour throughout, which makes the key
    // stepped.
    const ColourTableKey steps = stepped.key({-5, 30});
    EXPECT_EQ(steps.kind, ColourTableKey::Kind::Stepped);
    EXPECT_EQ(steps.below, (Rgb{255, 255, 255}));
    EXPECT_EQ(steps.above, (Rgb{0, 0, 255}));

    // Single heights are matched exactly and never blended: 3 lies between two listed heights but
    // takes the N colour.
    const ColourTableFile categories = ColourTableFile::parse("keys.cpt", "1 red\n2 0/255/0\n4 blue\nN black\n");
    const ColourTableKey keys = categories.key(RealGrid);
    EXPECT_EQ(keys.kind, ColourTableKey::Kind::Categories);
    EXPECT_EQ(keys.categories.size(), 3u);
    EXPECT_EQ(keys.otherHeights, (Rgb{0, 0, 0}));
    EXPECT_EQ(rgbOf(categories, RealGrid, 2), (Rgb{0, 255, 0}));
    EXPECT_EQ(rgbOf(categories, RealGrid, 3), (Rgb{0, 0, 0}));
}

TEST(ColourTableFile, FormatByNameAndContent) {
    struct Case {
        const char* name;
        const char* text;
        ColourFileFormat format;
    };
    const Case cases[] = {
        {"relief.CPT", "0 0 0 0\n", ColourFileFormat::GmtCpt},
        {"relief.txt", "# COLOR_MODEL = RGB\n0 0 0 0 1 0 0 0\n", ColourFileFormat::GmtCpt},
        {"relief.txt", "0 black 1 white\nB black\n", ColourFileFormat::GmtCpt},
        {"relief", "0 0/0/0 1 white\n", ColourFileFormat::GmtCpt},
        {"relief.txt", "0 0 0 0\n100 255 255 255\n", ColourFileFormat::GdaldemText},
        {"relief.cpt.txt", "0,0,0,0\n50%:white\nnv 0 0 0 0\n", ColourFileFormat::GdaldemText},
        {"relief.txt", "# a comment naming r/g/b\n0 black\n", ColourFileFormat::GdaldemText},
    };
    for (const Case& c : cases) EXPECT_EQ(colourFileFormat(c.name, c.text), c.format) << c.name << ": " << c.text;
}

TEST(ColourTableFile, GdaldemTextAndItsKey) {
    // Any order, blanks, tabs, commas and colons, comments, names, alpha, nv, P%.
    const ColourTableFile table = ColourTableFile::parse("relief.txt",
                                                         "# sea to snow\n"
                                                         "1000,white\n"
                                                         "0:0:128:0 255\n"
                                                         "  -500\t0 0 255  # shallow\n"
                                                         "nv 0 0 0 0\n"
                                                         "// GDAL's other comment\n"
                                                         "50% Green 200\n"
                                                         "0 34 139 34\n");
    ASSERT_EQ(table.format(), ColourFileFormat::GdaldemText);
    // The entry at 50% has no height until the grid's extremes are known.
    EXPECT_TRUE(table.needsHeightRange());
    // Asking a gdaldem table for GMT colours is a mistake of the caller and not a fault of the
    // file, hence another exception type; look at format() first.
    EXPECT_THROW(table.gmtColours(RealGrid), std::logic_error);
    const ColourTableKey key = table.key({-1000, 2000});
    EXPECT_EQ(key.kind, ColourTableKey::Kind::Continuous);
    // In order of height the entries are -500, 0, 0, 500 and 1000, with nv left out. The two at 0
    // m make a sudden change of colour there, not a slice of no height, so three slices remain.
    ASSERT_EQ(key.slices.size(), 3u);
    EXPECT_EQ(key.slices[0].low, -500);
    EXPECT_EQ(key.slices[0].highColour, (Rgb{0, 128, 0}));  // the first of the two at 0 m
    EXPECT_EQ(key.slices[1].lowColour, (Rgb{34, 139, 34}));  // the last of them
    EXPECT_EQ(key.slices[1].high, 500);                      // 50% of -1000 to 2000
    EXPECT_EQ(key.slices[1].highColour, (Rgb{0, 255, 0}));
    EXPECT_EQ(key.slices[2].highColour, (Rgb{255, 255, 255}));
    // The grid runs from -1000 to 2000, past the entries on both sides, and the colours of the
    // lowest and highest entries carry on outwards.
    EXPECT_EQ(key.below, (Rgb{0, 0, 255}));
    EXPECT_EQ(key.above, (Rgb{255, 255, 255}));
}

// Lines count from 1, comments included; 0 means that the fault belongs to the whole file. The
// reason is only a part of the expected message.
struct BadTable {
    const char* name;
    const char* text;
    int line;
    const char* reason;
};

// Both formats: each table is refused at the line named, for the reason given.
const BadTable BadTables[] = {
    {"empty.cpt", "", 0, "it holds no colour slices"},
    {"comments.cpt", "# COLOR_MODEL = RGB\n#\n\n   \n", 0, "it holds no colour slices"},
    {"few.cpt", "0 red 100 blue\n100 red 200\n", 2, "too few fields"},
    {"few.cpt", "0 0 0 0 100 0 0\n", 1, "too few fields"},
    {"many.cpt", "0 0 0 0 100 0 0 0 0 0\n", 1, "too many fields"},
    {"word.cpt", "0 red 100 blue\nhello world 1 2\n", 2, "not a height: 'hello'"},
    {"level.cpt", "0 300/0/0 100 blue\n", 1, "colour value 300 is outside 0-255"},
    {"level.cpt", "0 256 100 blue\n", 1, "grey level 256 is outside 0-255"},
    {"level.cpt", "# COLOR_MODEL = hsv\n0 0 0 0 1 0 1.5 1\n", 2, "saturation 1.5 is outside 0-1"},
    {"level.cpt", "0 400-1-1 1 red\n", 1, "hue 400 is outside 0-360"},
    {"level.cpt", "0 #12345 1 red\n", 1, "not a colour: '#12345'"},
    {"name.cpt", "0 red 100 reddish\n", 1, "unknown colour name 'reddish'"},
    {"down.cpt", "100 red 0 blue\n", 1, "the slice does not go up: from 100 to 0"},
    {"flat.cpt", "100 red 100 blue\n", 1, "the slice does not go up"},
    {"overlap.cpt", "0 red 100 blue\n50 red 200 blue\n", 2, "overlaps the one before it, which ends at 100"},
    {"gap.cpt", "0 red 100 blue\n150 red 200 blue\n", 2, "leaves a gap after the one before it, which ends at 100"},
    {"keys.cpt", "1 red\n1 blue\n", 2, "the height 1 comes twice"},
    {"keys.cpt", "2 red\n1 blue\n", 2, "the heights go down: 1 after 2"},
    {"mixed.cpt", "0 red\n0 red 1 blue\n", 2, "either slices or single heights"},
    {"model.cpt", "# COLOR_MODEL = LAB\n0 red 1 blue\n", 1, "unknown colour model 'LAB'"},
    {"model.cpt", "# COLOR_MODEL = CMYK\n0 red 1 blue\n", 1, "CMYK is not supported"},
    {"b.cpt", "0 red 1 blue\nB\n", 2, "a B line gives one colour"},
    {"empty.txt", "", 0, "it holds no colour entries"},
    {"comments.txt", "# only a comment\n\n", 0, "it holds no colour entries"},
    {"few.txt", "0 0 0 255\n100\n", 2, "too few fields"},
    {"few.txt", "100 0 0\n", 1, "too few fields"},
    {"few.txt", "nv 0 0\n", 1, "too few fields"},
    {"many.txt", "100 0 0 0 255 9\n", 1, "too many fields"},
    {"word.txt", "deep 0 0 255\n", 1, "not a height: 'deep'"},
    {"level.txt", "100 0 0 300\n", 1, "blue 300 is outside 0-255"},
    {"level.txt", "100 0 0 0 256\n", 1, "alpha 256 is outside 0-255"},
    {"level.txt", "100 0.5 0 0\n", 1, "red '0.5' is not a whole number"},
    {"percent.txt", "150% 0 0 0\n", 1, "the percentage 150% is outside 0-100%"},
    {"name.txt", "0 black\n100 lavender\n", 2, "unknown colour name 'lavender'"},
};

// Giving the name apart from the text means no files are needed, and the name also picks the
// format whose rules apply.
TEST(ColourTableFile, BadTablesNameTheFileAndLine) {
    for (const BadTable& bad : BadTables) {
        try {
            ColourTableFile::parse(bad.name, bad.text);
            // Reached only when the table was accepted, which is the failure here.
            ADD_FAILURE() << bad.name << " was read: " << bad.text;
        } catch (const ColourFileError& error) {
            EXPECT_EQ(error.file(), bad.name);
            EXPECT_EQ(error.line(), bad.line) << error.what();
            EXPECT_NE(error.reason().find(bad.reason), std::string::npos) << error.what();
            const std::string lead = std::string(bad.name) + (bad.line ? ": line " + std::to_string(bad.line) : "") + ": ";
            // rfind from position 0 can match only at the very start, so this asks whether the
            // message begins with the lead.
            EXPECT_EQ(std::string(error.what()).rfind(lead, 0), 0u) << error.what();
        }
    }
}

TEST(ColourTableFile, FilesThatCannotBeRead) {
    test::TempFolder folder;
    auto reasonOf = [](const std::filesystem::path& file) {
        try {
            ColourTableFile::read(file);
        } catch (const ColourFileError& error) {
            EXPECT_EQ(error.file(), file.string());
            EXPECT_EQ(error.line(), 0);
            return error.reason();
        }
        return std::string("read");
    };
    // The part after the colon is the system's own text for a missing file.
    EXPECT_EQ(reasonOf(folder / "missing.cpt"), "cannot open it: No such file or directory");
    // On Linux a folder can be opened for reading and fails only at the first read, so it needs a
    // reason of its own.
    std::filesystem::create_directory(folder / "folder.cpt");
    EXPECT_EQ(reasonOf(folder / "folder.cpt"), "cannot open it: it is a folder, not a regular file");
    writeText(folder / "empty.txt", "");
    // Reading succeeds and the content is refused; the word "entries" shows that the .txt name led
    // to the gdaldem rules.
    EXPECT_EQ(reasonOf(folder / "empty.txt"), "it holds no colour entries");
    // A byte-order mark from an editor is not part of the first height.
    writeText(folder / "marked.txt", "\xEF\xBB\xBF" "100 0 0 255\n");
    // With the mark left in, the first field would be no number and the table would be refused. A
    // table of one entry still gives a slice, starting at its height.
    EXPECT_EQ(ColourTableFile::read(folder / "marked.txt").key(RealGrid).slices.front().low, 100);
}

}  // namespace
}  // namespace quorvel
