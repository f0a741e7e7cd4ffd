// The program's colours for GMT's master tables, named as GMT names them, held against
// GMT's own: every pixel of `gmt grdimage` (GmtPainter) must be the program's colour for
// its height, to the level.
#include "gmt_own_colours.h"

#include "shell_command.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvel::test {
namespace {

// The real grid's heights (data/etopo5.raw from ferret-datasets' ETOPO5).
constexpr HeightRange RealGrid{-10376, 7833};

bool isCategorical(const ColourTableFile& table) {
    return table.key({0, 0}).kind == ColourTableKey::Kind::Categories;
}

bool isCyclic(const std::filesystem::path& table) { return textOf(table).find("\n# CYCLIC") != std::string::npos; }

// GMT's shared files with its cyclic tables as plain ones. GMT wraps a cyclic master
// table it has stretched over the data by the table's span before the stretch, which
// paints every height of the data in one colour; within the data's range, wrapping by
// the stretched span (the program's) changes nothing, so GMT given the tables without
// their "# CYCLIC" is GMT's stretch without that fault.
class UnwrappedShare {
public:
    UnwrappedShare() {
        const std::filesystem::path gmtShare = GmtMasterFolder.parent_path();
        for (const auto& entry : std::filesystem::directory_iterator(gmtShare))
            if (entry.path().filename() != "cpt")
                std::filesystem::create_symlink(entry.path(), folder_ / entry.path().filename().string());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(GmtMasterFolder)) {
            const std::filesystem::path copy =
                folder_.path() / "cpt" / std::filesystem::relative(entry.path(), GmtMasterFolder);
            if (entry.is_directory()) {
                std::filesystem::create_directories(copy);
            } else if (isCyclic(entry.path())) {
                std::string text = textOf(entry.path());
                text.erase(text.find("\n# CYCLIC") + 1, std::string("# CYCLIC\n").size());
                std::ofstream(copy, std::ios::binary) << text;
            } else {
                std::filesystem::create_symlink(entry.path(), copy);
            }
        }
    }
    std::string environment() const { return "GMT_SHAREDIR=" + quoted(folder_.path().string()); }

private:
    TempFolder folder_;
};

// Every table GMT ships, named as GMT names them, over the real grid: GMT stretches each
// over the data's range itself. GMT stretches a categorical table's keys too, off every
// whole height, and paints the whole grid in its NaN grey; the program leaves the keys
// where they are, so those tables are given to both as files.
TEST(GmtOwnColours, EveryShippedTableByName) {
    if (!GmtPainter::available() || !std::filesystem::is_directory(GmtMasterFolder))
        GTEST_SKIP() << "gmt is not installed (Debian packages gmt and gmt-common)";
    const GmtPainter gmt(RealGrid);
    const UnwrappedShare unwrapped;
    int tables = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GmtMasterFolder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpt") continue;
        ++tables;
        const std::string name = std::filesystem::relative(entry.path(), GmtMasterFolder).replace_extension().string();
        SCOPED_TRACE(name);
        ASSERT_EQ(gmtMasterTable(name), entry.path());
        const bool categorical = isCategorical(ColourTableFile::read(entry.path()));
        const ColourTableFile table =
            categorical ? ColourTableFile::read(entry.path()) : ColourTableFile::readGmtMaster(entry.path());
        std::string where;
        EXPECT_EQ(gmt.differences(categorical ? entry.path().string() : name, table.gmtColours(RealGrid), where,
                                  isCyclic(entry.path()) ? unwrapped.environment() : std::string()),
                  0)
            << where;
    }
    EXPECT_EQ(tables, 120);
}

// Grids that leave GMT's hard hinge without sea or without land, a soft hinge, a cyclic
// table, an HSV table and a grid of a few heights, by name.
TEST(GmtOwnColours, StretchedOverOtherGrids) {
    if (!GmtPainter::available() || !std::filesystem::is_directory(GmtMasterFolder))
        GTEST_SKIP() << "gmt is not installed (Debian packages gmt and gmt-common)";
    const UnwrappedShare unwrapped;
    const HeightRange grids[] = {{120, 4321}, {-3000, -7}, {-7, -3}, {-5, 600}};
    for (const HeightRange grid : grids) {
        const GmtPainter gmt(grid);
        for (const char* name : {"geo", "relief", "SCM/vik", "SCM/romaO", "topo", "SCM/batlow"}) {
            SCOPED_TRACE(std::string(name) + " over " + std::to_string(grid.lowest) + " to " + std::to_string(grid.highest));
            const auto file = gmtMasterTable(name);
            ASSERT_TRUE(file);
            std::string where;
            EXPECT_EQ(gmt.differences(name, ColourTableFile::readGmtMaster(*file).gmtColours(grid), where,
                                      isCyclic(*file) ? unwrapped.environment() : std::string()),
                      0)
                << where;
        }
    }
}

TEST(GmtOwnColours, MasterTableNames) {
    if (!std::filesystem::is_directory(GmtMasterFolder)) GTEST_SKIP() << GmtMasterFolder << " is missing (gmt-common)";
    EXPECT_EQ(gmtMasterTable("geo"), GmtMasterFolder / "gmt/geo.cpt");
    EXPECT_EQ(gmtMasterTable("gmt/geo"), GmtMasterFolder / "gmt/geo.cpt");
    EXPECT_EQ(gmtMasterTable("SCM/batlow"), GmtMasterFolder / "SCM/batlow.cpt");
    EXPECT_EQ(gmtMasterTable("batlow"), GmtMasterFolder / "SCM/batlow.cpt");
    EXPECT_EQ(gmtMasterTable("topo"), GmtMasterFolder / "gmt/topo.cpt");  // GMT's own before cmocean's
    EXPECT_EQ(gmtMasterTable("cmocean/topo"), GmtMasterFolder / "cmocean/topo.cpt");
    for (const char* notATable : {"nosuch", "", "geo.cpt", "../cpt/gmt/geo", "gmt/../gmt/geo", "/gmt/geo", "SCM/", "a/b/c",
                                  "gmt/geo ", "gmt//geo"})
        EXPECT_EQ(gmtMasterTable(notATable), std::nullopt) << notATable;
}

}  // namespace
}  // namespace quorvel::test
