// gdaldem text coloured by the program's own rule against GDAL itself (GDALDEMProcessing
// on a grid of every height), at all 65,536 heights: every gdaldem table the
// repository holds, hand-made tables of the cases that decide a colour, and generated
// ones.

#include "colour_table_file.h"
#include "gdaldem_colours.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace quorvel {
namespace {

// The whole 16-bit range: the heights compared, and also one of the grids.
constexpr HeightRange EveryHeight{-32768, 32767};
// A grid matters through its extremes, which percentage entries are measured against: 50% here is
// -10376 + 18209 / 2 = -1271.5 m.
constexpr HeightRange RealGrid{-10376, 7833};

// The heights at which the rule and GDAL differ, the first few said.
int differences(const ColourTableFile& table, HeightRange grid, const std::string& what) {
    // Both sides start from the same parsed table and the same extremes, so a difference can come
    // only from how the colours are worked out.
    const HeightColours ours = table.gdaldemColours(grid);
    const HeightColours gdal(gdaldemHeightColours(table.text(), grid.lowest, grid.highest));
    int count = 0;
    // The counter is an int because a 16-bit one could not pass 32767 to end the loop. Heights
    // outside the grid are compared too, since the grid only sets the extremes.
    for (int h = EveryHeight.lowest; h <= EveryHeight.highest; ++h) {
        const auto height = static_cast<std::int16_t>(h);
        if (ours[height] == gdal[height]) continue;
        // Only three heights are reported, but counting goes on, so the caller's check against 0
        // shows how far the two disagree.
        if (++count <= 3) {
            const Rgb o = ours.rgb(height), g = gdal.rgb(height);
            ADD_FAILURE() << what << " over " << grid.lowest << " to " << grid.highest << " m, at " << h << " m: "
                          << +o.red << "/" << +o.green << "/" << +o.blue << ", GDAL " << +g.red << "/" << +g.green
                          << "/" << +g.blue;
        }
    }
    return count;
}

// Binary mode and the stream buffer iterator keep each byte as it is, white space included. A file
// that cannot be opened gives an empty string, which the seed loop's size check turns into a
// failure.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GdaldemRule, PaintsEveryTableOfTheRepositoryAsGdal) {
    const std::filesystem::path root = QUORVEL_SOURCE_DIR;
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "bench")) {
        // CMakeLists.txt shares the extension but is no colour table.
        if (entry.path().extension() != ".txt" || entry.path().filename() == "CMakeLists.txt") continue;
        const ColourTableFile table = ColourTableFile::read(entry.path());
        for (HeightRange grid : {RealGrid, EveryHeight}) EXPECT_EQ(differences(table, grid, entry.path().string()), 0);
        ++tables;
    }
    // The fuzzer's seeds as the fuzzer reads them: the first byte picks the name's
    // ending, the next four the grid's extremes.
    for (const auto& entry : std::filesystem::directory_iterator(root / "tests/fuzz/corpus/colour_file")) {
        const std::string bytes = contentsOf(entry.path());
        ASSERT_GE(bytes.size(), 5u);
        // Two bytes, low one first: 0x78 0xD7 is 0xD778, or -10376 as a signed 16-bit height. The
        // casts to unsigned stop a byte of 0x80 or more from spreading its sign over the other.
        auto height = [&](std::size_t i) {
            return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                             (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        };
        HeightRange grid{height(1), height(3)};
        // A seed may hold its extremes in either order, while a range needs the lowest first.
        if (grid.lowest > grid.highest) std::swap(grid.lowest, grid.highest);
        // An odd first byte gives the .cpt name and an even one .txt; the table's text starts
        // after the five header bytes.
        const std::string name = bytes[0] & 1 ? "fuzz.cpt" : "fuzz.txt", text = bytes.substr(5);
        // Seeds in other formats have no gdaldem rule to compare, and are left out of the count.
        if (colourFileFormat(name, text) != ColourFileFormat::GdaldemText) continue;
        const ColourTableFile table = ColourTableFile::parse(name, text);
        for (HeightRange g : {grid, RealGrid}) EXPECT_EQ(differences(table, g, entry.path().string()), 0);
        ++tables;
    }
    // An exact count keeps the loops from passing because they found nothing. A new table in bench
    // or a new gdaldem seed means changing it.
    EXPECT_EQ(tables, 3);  // relief-26.txt and the two gdaldem seeds
}

// The name becomes part of the test's name, so it must be unique within its instantiation and hold
// only letters, digits and underscores.
struct RuleCase {
    std::string name;
    std::string text;
    std::vector<HeightRange> grids;
};

// GoogleTest finds this by its argument's type and prints the name in place of the struct's bytes.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class GdaldemRule : public testing::TestWithParam<RuleCase> {};

// Parses the text directly, with no file on disk, and traces it so that a failure shows the whole
// table.
TEST_P(GdaldemRule, PaintsAsGdalAtEveryHeight) {
    const RuleCase& c = GetParam();
    SCOPED_TRACE(c.text);
    const ColourTableFile table = ColourTableFile::parse("colours.txt", c.text);
    for (HeightRange grid : c.grids) EXPECT_EQ(differences(table, grid, c.name), 0);
}

// Enough for tables without percentages, whose entries stand at fixed heights whatever the grid.
const std::vector<HeightRange> OneGrid{RealGrid};
// Small and empty spans push percentages together: over 0 to 0 they all fall on one height, over
// -1 to 1 the 50% entry lands on 0 beside an entry given as 0 metres, and over 5 to 6 it lands on
// 5.5.
const std::vector<HeightRange> SeveralGrids{RealGrid, EveryHeight, {0, 0}, {-1, 1}, {5, 6}, {-7, 3000}, {-3, -2}};

// The cases cover entries sharing a height, order, percentages, number forms and the 16-bit
// limits. In "Rounding", 1 m is exactly 85, but 4 m is 255 - 255 / 7, about 218.57, so the
// rounding decides it. In "BeyondSixteenBits", 0 m is halfway between black and white, at 127.5.
INSTANTIATE_TEST_SUITE_P(
    HandMade, GdaldemRule,
    testing::Values(
        RuleCase{"EqualAtZero", "-100 black\n0 red\n0 blue\n100 white\n", OneGrid},
        RuleCase{"EqualInTheMiddle", "-100 black\n50 red\n50 green\n50 blue\n200 white\n", OneGrid},
        RuleCase{"EqualAtTheStart", "-500 red\n-500 blue\n300 white\n", OneGrid},
        RuleCase{"EqualAtTheEnd", "-500 black\n300 red\n300 blue\n", OneGrid},
        RuleCase{"EqualRunsSideBySide", "1 red\n1 blue\n2 green\n2 white\n3 black\n3 yellow\n4 cyan\n", OneGrid},
        RuleCase{"EqualBesideNarrowGaps", "999.9999999999999 red\n1000 green\n1000 blue\n1000.0000000000001 white\n",
                 OneGrid},
        RuleCase{"EqualOnlyEntries", "7 red\n7 blue\n", OneGrid},
        RuleCase{"Descending", "1000 white\n500 yellow\n0 green\n-1000 blue\n-5000 black\n", OneGrid},
        RuleCase{"Percentages", "0% black\n12.5% blue\n50% red\n87.5% 10 200 30\n100% white\n", SeveralGrids},
        RuleCase{"PercentagesBesideMetres", "50% red\n0 blue\n-200 black\n25% green\n100 white\n", SeveralGrids},
        RuleCase{"NoData", "nv 0 0 0 0\n0 red\nNV white\n100 blue\n", OneGrid},
        RuleCase{"Names",
                 "-15 white\n-13 black\n-11 RED\n-9 green\n-7 blue\n-5 Yellow\n-3 magenta\n-1 cyan\n1 aqua\n3 grey\n"
                 "5 gray\n7 orange\n9 brown\n11 purple\n13 violet\n15 indigo\n",
                 OneGrid},
        RuleCase{"Alpha", "0 10 20 30 40\n100 200 100 50 0\n50 green 128\n", OneGrid},
        RuleCase{"BeyondTheEnds", "-10 red\n10 blue\n", OneGrid},
        RuleCase{"OneEntry", "5 12 34 56\n", SeveralGrids},
        RuleCase{"OnePercentage", "30% 12 34 56\n", SeveralGrids},
        RuleCase{"Fractions", "0.5 red\n1.25 blue\n-0.3 green\n2.000001 white\n-9000.5 0 0 80\n4500.5 255 255 255\n",
                 OneGrid},
        RuleCase{"Rounding", "0 0 0 0\n3 255 255 255\n10 0 1 2\n17 255 0 128\n10000 3 250 7\n", OneGrid},
        RuleCase{"Huge", "-1e300 black\n1e300 white\n", OneGrid},
        RuleCase{"HugeEqual", "-40000 black\n1e15 red\n1e15 blue\n2e15 white\n", OneGrid},
        RuleCase{"BeyondSixteenBits", "-40000 black\n40000 white\n", OneGrid},
        RuleCase{"SixteenBitEnds", "-32768 black\n32767 white\n", OneGrid},
        RuleCase{"EveryForm",
                 "# sea to snow\n3000.5,White\n0:0:128:0 255\n  -500\t0 0 255  # shallow\nnv 0 0 0 0\n"
                 "NV white\n-32768 black\n0 34 139 34\n1234.25 brown 128\n32767 0 255 255\n-7.5 aqua\n",
                 OneGrid}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// Tables of up to 30 entries, in any order, on few heights (so that many are equal) or
// anywhere, some fractional, some percentages, over grids of every kind.
std::vector<RuleCase> generated() {
    // The fixed seed repeats the same tables on each run with the same standard library, so a
    // failing name can be run again. Adding or removing a draw changes the tables after it.
    std::mt19937 random(20270103);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<RuleCase> cases;
    for (int n = 0; n < 400; ++n) {
        std::ostringstream text;
        const int entries = uniform(1, 30);
        // A spread of 3 leaves seven whole heights, so a table with more than seven whole-metre
        // entries must repeat some.
        const int spread = std::vector<int>{3, 40, 2000, 30000}[static_cast<std::size_t>(uniform(0, 3))];
        for (int e = 0; e < entries; ++e) {
            const int kind = uniform(0, 9);
            // About one entry in ten is a percentage, up to 99.5%, and one in ten has a fraction.
            // The fraction's digits are not padded, so a draw of 5 gives ".5" and not ".005".
            if (kind == 0)
                text << uniform(0, 99) << (uniform(0, 1) ? ".5" : "") << "%";
            else if (kind == 1)
                text << uniform(-spread, spread) << "." << uniform(0, 999);
            else
                text << uniform(-spread, spread);
            text << " " << uniform(0, 255) << " " << uniform(0, 255) << " " << uniform(0, 255);
            // About one entry in five carries a fourth number, the alpha.
            if (uniform(0, 4) == 0) text << " " << uniform(0, 255);
            text << "\n";
        }
        // Both draws fit 16 bits, so the casts lose nothing, and taking the smaller as the lowest
        // keeps the range in order.
        const int a = uniform(-32768, 32767), b = uniform(-32768, 32767);
        const HeightRange grid{static_cast<std::int16_t>(std::min(a, b)), static_cast<std::int16_t>(std::max(a, b))};
        cases.push_back({"generated" + std::to_string(n), text.str(), {grid, RealGrid}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Generated, GdaldemRule, testing::ValuesIn(generated()),
                         [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel
