/*
 * Has GDAL itself colour every 16-bit height with a given colour text and returns the result as a
 * lookup table. The function fills an in-memory grid, sets its statistics, exposes the text as an
 * in-memory file, runs color-relief and packs the three output bands into one value per height.
 * Failures throw through gdalFailure(), and local guard objects release what was made, in reverse
 * order.
 */
#include "gdaldem_colours.h"

#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_frmts.h>
#include <gdal_utils.h>

#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace quorvel {

namespace {

std::runtime_error gdalFailure(const char* what) {
    const char* message = CPLGetLastErrorMsg();
    return std::runtime_error(std::string(what) + (message && *message ? ": " + std::string(message) : ""));
}

struct CloseDataset {
    void operator()(void* dataset) const noexcept { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<void, CloseDataset>;

// Every 16-bit height once, row by row from -32768 up.
constexpr int GridSide = 256;

}  // namespace

std::vector<std::uint32_t> gdaldemHeightColours(const std::string& colourText, int lowest, int highest) {
    // GDAL's warnings (an "nv" entry on a grid without no-data) are not the user's concern.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Declared before the datasets, so it is destroyed after them, on a throw too, and anything
    // GDAL reports while closing them stays quiet.
    struct PopHandler {
        ~PopHandler() { CPLPopErrorHandler(); }
    } pop;
    // Clears any earlier message, which gdalFailure() would otherwise attach to a failure that
    // sets none of its own.
    CPLErrorReset();
    if (!GDALGetDriverByName("MEM")) GDALRegister_MEM();
    GDALDriverH memory = GDALGetDriverByName("MEM");
    if (!memory) throw gdalFailure("GDAL has no MEM driver");

    Dataset grid(GDALCreate(memory, "", GridSide, GridSide, 1, GDT_Int16, nullptr));
    if (!grid) throw gdalFailure("cannot make the grid of heights");
    std::vector<std::int16_t> heights(GridSide * GridSide);
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<std::int16_t>(static_cast<int>(i) - 32768);
    GDALRasterBandH band = GDALGetRasterBand(grid.get(), 1);
    if (GDALRasterIO(band, GF_Write, 0, 0, GridSide, GridSide, heights.data(), GridSide, GridSide, GDT_Int16, 0, 0) !=
        CE_None)
        throw gdalFailure("cannot fill the grid of heights");
    // P% entries take the band's minimum and maximum from its statistics when it has
    // them: the real grid's, not those of this grid of every height.
    if (GDALSetRasterStatistics(band, lowest, highest, (lowest + highest) / 2.0, 0.0) != CE_None)
        throw gdalFailure("cannot give the grid its heights' range");

    // The process id and the counter give each call its own name, so calls running at the same
    // time do not share or unlink one another's file.
    static std::atomic<int> counter{0};
    const std::string colourFile =
        "/vsimem/quorvel-colours-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".txt";
    // FALSE leaves the bytes owned by colourText, so the file must go before the caller's string
    // does. Closing the handle does not delete the file; Unlink does that on every way out.
    VSILFILE* text = VSIFileFromMemBuffer(colourFile.c_str(),
                                          reinterpret_cast<GByte*>(const_cast<char*>(colourText.data())),
                                          colourText.size(), FALSE);
    if (!text) throw gdalFailure("cannot hand GDAL the colour text");
    VSIFCloseL(text);
    struct Unlink {
        const std::string& name;
        ~Unlink() { VSIUnlink(name.c_str()); }
    } unlink{colourFile};

    std::array<char*, 3> arguments{const_cast<char*>("-of"), const_cast<char*>("MEM"), nullptr};
    std::unique_ptr<GDALDEMProcessingOptions, decltype(&GDALDEMProcessingOptionsFree)> options(
        GDALDEMProcessingOptionsNew(arguments.data(), nullptr), GDALDEMProcessingOptionsFree);
    if (!options) throw gdalFailure("GDAL refuses the colour-relief options");
    int usageError = FALSE;
    Dataset coloured(GDALDEMProcessing("", grid.get(), "color-relief", colourFile.c_str(), options.get(), &usageError));
    if (!coloured) throw gdalFailure("GDAL cannot colour the heights");

    std::vector<std::uint8_t> channel(heights.size());
    std::vector<std::uint32_t> colours(heights.size(), 0);
    // Each pass adds one byte to values that start at 0: red 10, green 20 and blue 30 make 10 +
    // 5120 + 1966080 = 1971210. Height 1 sits at pixel 32769 (0x8001) and lands at index 1.
    for (int b = 0; b < 3; ++b) {
        if (GDALRasterIO(GDALGetRasterBand(coloured.get(), b + 1), GF_Read, 0, 0, GridSide, GridSide, channel.data(),
                         GridSide, GridSide, GDT_Byte, 0, 0) != CE_None)
            throw gdalFailure("cannot read GDAL's colours");
        // Pixel i holds height i - 32768, whose 16 bits are i with the top bit turned.
        for (std::size_t i = 0; i < channel.size(); ++i)
            colours[i ^ 0x8000u] |= static_cast<std::uint32_t>(channel[i]) << (8 * b);
    }
    return colours;
}

}  // namespace quorvel
