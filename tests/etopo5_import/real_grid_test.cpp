// The import on the real grids of ferret-datasets, and on the real ETOPO5 grid laid out
// the ways other sources lay out theirs.
#include "etopo5_import.h"
#include "temp_folder.h"
#include "test_grids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* FerretData = "/usr/share/ferret-vis/data/";

class RealGrid : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(RealGridFile)) GTEST_SKIP() << "ferret-datasets is not installed";
    }
    TempFolder folder_;
};

TEST_F(RealGrid, GivesTheSameFilesAsBeforeByteForByte) {
    const std::string subdataset = std::string("NETCDF:\"") + RealGridFile + "\":ROSE";
    for (const std::string& input : {std::string(RealGridFile), subdataset}) {
        SCOPED_TRACE(input);
        importElevation(input, folder_ / "etopo5.raw");
        importElevation(input, folder_ / "etopo5.dat");
        EXPECT_EQ(sha256Of(folder_ / "etopo5.raw"), RealWideHash);
        EXPECT_EQ(sha256Of(folder_ / "etopo5.dat"), RealDatHash);
    }
}

// The real grid as 16-bit GeoTIFF with exact 5-minute georeferencing, its columns taken
// from column `firstColumn` (2160: from 180W) and its rows north first or south first.
RasterShape realGridAs(const std::vector<float>& heights, int firstColumn, bool southFirst) {
    const double step = 1.0 / 12;
    RasterShape shape{.width = 4320, .height = 2161, .type = GDT_Int16};
    shape.transform = {firstColumn * step - step / 2 - (firstColumn >= 2160 ? 360 : 0), step, 0,
                      southFirst ? -90 - step / 2 : 90 + step / 2, 0, southFirst ? step : -step};
    shape.value = [&heights, firstColumn, southFirst](int, int x, int y) {
        const int row = southFirst ? 2160 - y : y;
        return double(heights[static_cast<std::size_t>(row) * 4320 + static_cast<std::size_t>((x + firstColumn) % 4320)]);
    };
    return shape;
}

TEST_F(RealGrid, LaidOutOtherwiseGivesTheSameFile) {
    const auto heights = readRealGrid();
    writeRaster(folder_ / "from-180w.tif", realGridAs(heights, 2160, false));
    writeRaster(folder_ / "south-first.tif", realGridAs(heights, 0, true));
    writeRaster(folder_ / "from-20e.tif", realGridAs(heights, 240, true));
    ASSERT_TRUE(run("gdal_translate -q -of netCDF -co FORMAT=NC4 -co COMPRESS=DEFLATE " + quoted(RealGridFile) +
                    " " + quoted((folder_ / "netcdf4.nc").string())));
    for (const char* name : {"from-180w.tif", "south-first.tif", "from-20e.tif", "netcdf4.nc"}) {
        SCOPED_TRACE(name);
        importElevation((folder_ / name).string(), folder_ / "etopo5.dat");
        EXPECT_EQ(sha256Of(folder_ / "etopo5.dat"), RealDatHash);
    }
}

// Each 5-minute cell repeated 5 x 5 as 1-minute cells: the average of each 5-minute
// square is the cell again.
TEST_F(RealGrid, RepeatedAtOneMinuteAveragesBackExactly) {
    const auto fine = folder_ / "one-minute.tif";
    ASSERT_TRUE(run("gdal_translate -q -ot Int16 -r nearest -outsize 21600 10805 "
                    "-a_ullr -0.041666666666666667 90.041666666666667 359.95833333333333 -90.041666666666667 "
                    "-co TILED=YES -co COMPRESS=DEFLATE " + quoted(RealGridFile) + " " + quoted(fine.string())));
    importElevation(fine.string(), folder_ / "etopo5.dat");
    EXPECT_EQ(sha256Of(folder_ / "etopo5.dat"), RealDatHash);
}

// ferret's coarse grids start at 20E, and the 20-minute one repeats its first meridian
// at the end; each must agree with gdalwarp's bilinear onto the 5-minute grid, made from
// a copy with exact corners and a second copy a turn further west for the wrap.
TEST_F(RealGrid, CoarseGridsAgreeWithGdalwarpBilinearWithinOneMetre) {
    const struct {
        const char* file;
        const char* window;  // the columns round the globe once, every row
    } grids[] = {{"etopo20.cdf", "0 0 1080 540"}, {"etopo60.cdf", "0 0 360 180"}};
    for (const auto& grid : grids) {
        SCOPED_TRACE(grid.file);
        const std::string input = std::string(FerretData) + grid.file;
        const auto at = [&](const char* name) { return quoted((folder_ / name).string()); };
        ASSERT_TRUE(run(std::string("gdal_translate -q -srcwin ") + grid.window + " -a_ullr 20 90 380 -90 " +
                        quoted(input) + " " + at("east.tif")));
        ASSERT_TRUE(run("gdal_translate -q -a_ullr -340 90 20 -90 " + at("east.tif") + " " + at("west.tif")));
        ASSERT_TRUE(run("gdalbuildvrt -q " + at("both.vrt") + " " + at("west.tif") + " " + at("east.tif")));
        ASSERT_TRUE(run("gdalwarp -q -overwrite -r bilinear -ot Float64 -ts 4320 2160 "
                        "-te -0.041666666666666667 -89.958333333333333 359.95833333333333 90.041666666666667 " +
                        at("both.vrt") + " " + at("gdalwarp.tif")));
        importElevation(input, folder_ / "etopo5.dat");

        const auto ours = readDatFile(folder_ / "etopo5.dat");
        ASSERT_EQ(ours.size(), 4320u * 2160u);
        GDALDatasetH reference = GDALOpen((folder_ / "gdalwarp.tif").c_str(), GA_ReadOnly);
        ASSERT_NE(reference, nullptr);
        std::vector<double> expected(ours.size());
        ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(reference, 1), GF_Read, 0, 0, 4320, 2160, expected.data(), 4320,
                               2160, GDT_Float64, 0, 0), CE_None);
        GDALClose(reference);
        long far = 0;
        std::string first;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (std::abs(ours[i] - expected[i]) <= 1) continue;
            if (far++ == 0)
                first = "row " + std::to_string(i / 4320) + " column " + std::to_string(i % 4320) + ": " +
                        std::to_string(ours[i]) + " against " + std::to_string(expected[i]);
        }
        EXPECT_EQ(far, 0) << first;
    }
}

}  // namespace
}  // namespace quorvel::test
