// The colours built through GDAL for gdaldem text against the installed `gdaldem
// color-relief` itself, over every height of a grid.

#include "colour_table_file.h"
#include "gdaldem_colours.h"
#include "shell_command.h"
#include "temp_folder.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace quorvel {
namespace {

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A GeoTIFF of the heights lowest to highest, each once and the last repeated to fill
// the last row: so that gdaldem sees the same extremes for P% entries.
void writeGrid(const std::filesystem::path& file, HeightRange grid) {
    const int count = grid.highest - grid.lowest + 1;
    const int width = 256, rows = (count + width - 1) / width;
    std::vector<std::int16_t> heights(static_cast<std::size_t>(width) * rows, grid.highest);
    for (int i = 0; i < count; ++i) heights[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(grid.lowest + i);
    GDALAllRegister();
    GDALDatasetH tiff = GDALCreate(GDALGetDriverByName("GTiff"), file.c_str(), width, rows, 1, GDT_Int16, nullptr);
    ASSERT_NE(tiff, nullptr);
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(tiff, 1), GF_Write, 0, 0, width, rows, heights.data(), width, rows,
                           GDT_Int16, 0, 0),
              CE_None);
    GDALClose(tiff);
}

// gdaldem's colour of each height of the grid, in the order writeGrid put them.
std::vector<Rgb> gdaldemColours(const std::filesystem::path& gridFile, const std::filesystem::path& colourFile,
                                const std::filesystem::path& out, int count) {
    const std::string command = "gdaldem color-relief -q -of GTiff " + test::quoted(gridFile) + " " +
                                test::quoted(colourFile) + " " + test::quoted(out) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    GDALDatasetH coloured = GDALOpen(out.c_str(), GA_ReadOnly);
    if (!coloured) return {};
    const int width = GDALGetRasterXSize(coloured), rows = GDALGetRasterYSize(coloured);
    std::vector<std::uint8_t> bands(3 * static_cast<std::size_t>(width) * rows);
    for (int b = 0; b < 3; ++b)
        if (GDALRasterIO(GDALGetRasterBand(coloured, b + 1), GF_Read, 0, 0, width, rows,
                         bands.data() + static_cast<std::size_t>(b) * width * rows, width, rows, GDT_Byte, 0,
                         0) != CE_None)
            return {};
    GDALClose(coloured);
    std::vector<Rgb> colours;
    const std::size_t plane = static_cast<std::size_t>(width) * rows;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        colours.push_back({bands[i], bands[plane + i], bands[2 * plane + i]});
    return colours;
}

std::string benchTable() {
    std::ifstream in(QUORVEL_BENCH_TABLE);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct TextCase {
    const char* name;
    std::string text;
    HeightRange grid;
};

class GdaldemColours : public testing::TestWithParam<TextCase> {};

TEST_P(GdaldemColours, AreThoseOfGdaldemAtEveryHeight) {
    const TextCase& c = GetParam();
    test::TempFolder folder;
    const std::filesystem::path colourFile = folder / "colours.txt";
    writeText(colourFile, c.text);
    const ColourTableFile table = ColourTableFile::read(colourFile);  // checked first, as a caller must
    ASSERT_EQ(table.format(), ColourFileFormat::GdaldemText);
    writeGrid(folder / "grid.tif", c.grid);
    const int count = c.grid.highest - c.grid.lowest + 1;
    const std::vector<Rgb> reference = gdaldemColours(folder / "grid.tif", colourFile, folder / "out.tif", count);
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(count)) << "gdaldem failed";

    const HeightColours ours(gdaldemHeightColours(table.text(), c.grid.lowest, c.grid.highest));
    int mismatches = 0;
    for (int i = 0; i < count && mismatches < 5; ++i) {
        const auto h = static_cast<std::int16_t>(c.grid.lowest + i);
        if (ours.rgb(h) != reference[static_cast<std::size_t>(i)]) {
            ++mismatches;
            const Rgb o = ours.rgb(h), g = reference[static_cast<std::size_t>(i)];
            ADD_FAILURE() << c.name << " at " << h << " m: " << +o.red << "/" << +o.green << "/" << +o.blue
                          << ", gdaldem " << +g.red << "/" << +g.green << "/" << +g.blue;
        }
    }

    // The key's entries are the colours painted at their heights (where two entries
    // share a height, GDAL paints it in one of them).
    const std::vector<ColourTableKey::Slice> slices = table.key(c.grid).slices;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const double height = slices[i].high;
        const bool hardBreak = i + 1 < slices.size() && slices[i + 1].lowColour != slices[i].highColour;
        if (hardBreak || height != static_cast<std::int16_t>(height) || height < c.grid.lowest ||
            height > c.grid.highest)
            continue;
        EXPECT_EQ(ours.rgb(static_cast<std::int16_t>(height)), slices[i].highColour) << c.name << " at " << height;
    }
}

constexpr HeightRange EveryHeight{-32768, 32767};

// GDAL reads the words of a comment after an entry as numbers ("0 red # sea" as an
// alpha of 0, "# sea" black) and CR alone as no line end: it is given the entries as
// checked, and paints what gdaldem paints for the entries without the comments.
TEST(GdaldemColours, CommentsAndLoneCarriageReturnsDoNotReachGdal) {
    test::TempFolder folder;
    const HeightRange grid{-200, 200};
    writeGrid(folder / "grid.tif", grid);
    writeText(folder / "plain.txt", "-100 blue\n0 red\n100 white\n");
    const int count = grid.highest - grid.lowest + 1;
    const std::vector<Rgb> reference = gdaldemColours(folder / "grid.tif", folder / "plain.txt", folder / "out.tif", count);
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(count)) << "gdaldem failed";
    for (const char* text : {"-100 blue # deep\n0 red # sea\n100 white\n", "-100 blue\r0 red\r100 white\r",
                             "-100 blue  # deep\r\n0,red,# sea, 7\r\n100 white\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const ColourTableFile table = ColourTableFile::parse("sea.txt", text);
        const HeightColours ours(gdaldemHeightColours(table.text(), grid.lowest, grid.highest));
        EXPECT_EQ(ours.rgb(0), (Rgb{255, 0, 0}));
        int differing = 0;
        for (int i = 0; i < count; ++i)
            differing += ours.rgb(static_cast<std::int16_t>(grid.lowest + i)) != reference[static_cast<std::size_t>(i)];
        EXPECT_EQ(differing, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, GdaldemColours,
    testing::Values(
        TextCase{"the bench's 26 entries", benchTable(), EveryHeight},
        // Any order, every separator, comments, names in any case, alpha, nv, a hard break,
        // heights between whole metres, entries at the ends of the 16-bit range.
        TextCase{"every form",
                 "# sea to snow\n"
                 "3000.5,White\n"
                 "0:0:128:0 255\n"
                 "  -500\t0 0 255  # shallow\n"
                 "nv 0 0 0 0\n"
                 "NV white\n"
                 "-32768 black\n"
                 "0 34 139 34\n"
                 "1234.25 brown 128\n"
                 "32767 0 255 255\n"
                 "-7.5 aqua\n",
                 EveryHeight},
        TextCase{"percentages of the real grid",
                 "0% 0 0 80\n25% 0 0 255\n"
                 "0 0 100 0\n"
                 "50% grey\n"
                 "99.5% 255 250 250\n100% white\n",
                 HeightRange{-10376, 7833}}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace quorvel
