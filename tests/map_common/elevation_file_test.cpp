/*
 * Checks how an ETOPO5 elevation file is picked by name, opened at an exact length and read one
 * record at a time. A folder listing goes through chooseElevationFile, whose choice
 * applyElevationFile turns into settings for openElevationFile. The layout picked from the name
 * then governs the record length, the column limit and how readRow and heightAt find a cell.
 * Failures to open or read are expected as exceptions, so those tests also check the state the
 * file is left in. Grids are written into temporary folders, with no real data needed.
 */
#include "elevation_file.h"
#include "error.h"
#include "folder_listing.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvel {
namespace {

TEST(SwapBytes16, ExchangesTheBytesAsSigned16Bit) {
    struct Case {
        int in, out;
    };
    // Worked in hex: 255 is 0x00FF, which swaps to 0xFF00 and reads as -256; 24816 is 0x60F0,
    // which swaps to 0xF060, or -4000.
    for (Case c : {Case{0, 0}, Case{255, -256}, Case{-256, 255}, Case{128, -32768},
                   Case{-32768, 128}, Case{-1, -1}, Case{24816, -4000}, Case{0x1234, 0x3412}})
        EXPECT_EQ(SwapBytes16(static_cast<std::int16_t>(c.in)), c.out) << c.in;
    // The counter is an int because a 16-bit one could not pass 32767 to end the loop.
    for (int v = -32768; v <= 32767; ++v)
        ASSERT_EQ(SwapBytes16(SwapBytes16(static_cast<std::int16_t>(v))), v);
}

TEST(ChooseElevationFile, TakesEntryZeroAndTheDatRuleOnTheLowerCasedName) {
    struct Case {
        std::vector<std::string> listing;
        const char* lower;
        std::int16_t layout, limit;
    };
    // The rule looks for ".dat" anywhere in the name, dot included: "etopo5.dat.old" takes the dat
    // layout, while "etopo5_data.bin" stays wide.
    const Case cases[] = {
        {{"ETOPO5.DAT"}, "etopo5.dat", DatRowLayout, 4319},
        {{"etopo5.dat", "etopo5.raw"}, "etopo5.dat", DatRowLayout, 4319},
        {{"etopo5.raw"}, "etopo5.raw", WideRowLayout, 4320},
        {{"etopo5.bin"}, "etopo5.bin", WideRowLayout, 4320},
        {{"etopo5.dat.old"}, "etopo5.dat.old", DatRowLayout, 4319},
        {{"etopo5_data.bin"}, "etopo5_data.bin", WideRowLayout, 4320},
        {{"Etopo5.Dat"}, "etopo5.dat", DatRowLayout, 4319},
    };
    for (const Case& c : cases) {
        auto choice = chooseElevationFile(c.listing);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->listedName, c.listing.front());
        EXPECT_EQ(choice->lowerName, c.lower);
        EXPECT_EQ(choice->layout, c.layout) << c.lower;
        EXPECT_EQ(choice->columnLimit, c.limit) << c.lower;
    }
    // An empty listing gives no choice, so callers must test the result before using it.
    EXPECT_FALSE(chooseElevationFile({}).has_value());
}

// The whole start-up rule on a real folder: the listing, its order and the settings.
TEST(ChooseElevationFile, FromAFolderOpensByTheListedName) {
    test::TempFolder folder;
    test::writeBytes(folder / "ETOPO5.RAW", {1, 2});
    test::writeBytes(folder / "notes.txt", {1});
    std::filesystem::create_directory(folder / "etopo5.dat");  // folders are not files
    auto choice = chooseElevationFile(listFiles(folder.path(), ElevationFilePattern));
    ASSERT_TRUE(choice.has_value());
    MapSettings s;
    applyElevationFile(s, *choice, folder.path());
    EXPECT_EQ(s.ElevationFile, "etopo5.raw");
    EXPECT_EQ(s.FileLayout, WideRowLayout);
    EXPECT_EQ(s.ColumnLimit, 4320);
    // The path keeps the listed capitals although ElevationFile is lower-cased; on a
    // case-sensitive file system the lower-cased name would not open.
    EXPECT_EQ(s.ElevationPath, folder / "ETOPO5.RAW");
    EXPECT_TRUE(std::filesystem::exists(s.ElevationPath));
}

// A grid given by name goes to the ETOPO5 reader by its name or its exact length, and
// to the raster library otherwise: ferret's etopo5.cdf is a netCDF file.
TEST(ReadsAsEtopo5File, ByNameOrByTheLengthOfALayout) {
    test::TempFolder folder;
    const auto sized = [&](const char* name, std::size_t bytes) {
        // The temporary stream creates the file and closes it at the end of the statement, so
        // resize_file has an existing file to lengthen.
        std::ofstream(folder / name, std::ios::binary).seekp(0);
        std::filesystem::resize_file(folder / name, bytes);
        return folder / name;
    };
    EXPECT_TRUE(readsAsEtopo5File(sized("short.RAW", 10)));
    EXPECT_TRUE(readsAsEtopo5File(sized("grid.dat.bin", 10)));
    EXPECT_TRUE(readsAsEtopo5File(sized("wide.bin", 2160u * 8642u)));
    EXPECT_TRUE(readsAsEtopo5File(sized("classic", 2160u * 8640u)));
    // One byte over the wide length and no telling name, so neither rule applies.
    EXPECT_FALSE(readsAsEtopo5File(sized("etopo5.cdf", 2160u * 8642u + 1)));
    EXPECT_FALSE(readsAsEtopo5File(sized("elev.tif", 100)));
    EXPECT_FALSE(readsAsEtopo5File(folder / "missing.tif"));
    // The name alone decides here, so the file need not exist; missing.tif above has no length to
    // compare and must give false without throwing.
    EXPECT_TRUE(readsAsEtopo5File(folder / "missing.raw"));
}

TEST(MissingFileMessage, HasThreeLinesNamingTheFolder) {
    // The blank before the first line break is part of the expected text.
    EXPECT_EQ(missingFileMessage("/home/ann/maps"),
              "Please place an ETOPO5 digital elevation file in \n"
              "your /home/ann/maps folder then\n"
              "run Quorvel again.");
}

class ReadRowTest : public ::testing::Test {
protected:
    // Neighbouring cells differ by 1 and neighbouring records by 1000, so a read that is off by
    // either shows. Heights must fit 16 signed bits: record 52 starts at 32000, but record 53
    // would start at 33000.
    static int heightOf(int record, int cell) { return record * 1000 - cell - 20000; }

    // A negative extraBytes cuts the file short, a positive one lengthens it.
    void openFile(bool dat, int records, long extraBytes = 0) {
        path_ = folder_ / (dat ? "etopo5.dat" : "etopo5.raw");
        test::writeElevationFile(path_, dat, records, heightOf);
        if (extraBytes != 0)
            std::filesystem::resize_file(
                path_, static_cast<std::uintmax_t>(
                           static_cast<long>(std::filesystem::file_size(path_)) + extraBytes));
        file_.open(path_, recordLengthFor(etopo5Shape(dat ? DatRowLayout : WideRowLayout)));
    }

    // Members are destroyed in reverse order, so file_ goes before the folder that holds its file.
    test::TempFolder folder_;
    std::filesystem::path path_;
    RecordFile file_;
    RowBuffer buffers_;
};

TEST_F(ReadRowTest, ReadsAnyRecordOfEitherLayoutAsHeights) {
    for (bool dat : {false, true}) {
        openFile(dat, 3);
        const std::int16_t layout = dat ? DatRowLayout : WideRowLayout;
        const int cells = dat ? DatRecordValues : WideRecordValues;
        // Out of order on purpose: a reader that merely continued from its last position would
        // fail.
        for (long record : {3L, 1L, 2L}) {
            readRow(file_, etopo5Shape(layout), record, buffers_);
            for (int cell : {0, 1, 2159, cells - 1})
                EXPECT_EQ(heightAt(buffers_, layout, cell), heightOf(static_cast<int>(record), cell))
                    << "dat " << dat << " record " << record << " cell " << cell;
        }
        file_.close();
    }
}

TEST_F(ReadRowTest, ARecordNotHeldInFullIsInputPastEndOfFile) {
    for (bool dat : {false, true}) {
        openFile(dat, 2, -1);  // one byte short of the second record
        const std::int16_t layout = dat ? DatRowLayout : WideRowLayout;
        // The first record is whole, so a short file must still give it; the length is checked by
        // openElevationFile, not here.
        readRow(file_, etopo5Shape(layout), 1, buffers_);
        // Record 2 lacks its last byte, and the other two begin beyond the end.
        for (long record : {2L, 3L, 2160L}) {
            try {
                readRow(file_, etopo5Shape(layout), record, buffers_);
                // Without this, a read that returned normally would pass unnoticed.
                ADD_FAILURE() << "record " << record << " read";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), 62);
                EXPECT_STREQ(e.what(), "Input past end of file");
            }
        }
        file_.close();
    }
}

// A file is drawn only when it holds exactly 2160 records of its layout: anything else
// (another grid, a picture, a copy cut short or run on, the other layout's file) is
// refused with its name as listed, its length, the length it should have and what to
// do, and is not kept open.
TEST(OpenElevationFile, TakesExactly2160RecordsOfTheLayout) {
    test::TempFolder folder;
    for (const char* name : {"Etopo5.raw", "ETOPO5.DAT"}) {
        SCOPED_TRACE(name);
        MapSettings settings;
        applyElevationFile(settings, *chooseElevationFile({name}), folder.path());
        const bool dat = settings.FileLayout == DatRowLayout;
        // The dat layout needs 18662400 bytes and the wide one 18666720. A file of the other
        // length is refused, since the name settles the layout.
        const std::uintmax_t full = 2160u * (dat ? 8640u : 8642u), other = 2160u * (dat ? 8642u : 8640u);
        RecordFile file;
        for (std::uintmax_t size : {std::uintmax_t{0}, full - 1, full + 1, other, full - (dat ? 8640u : 8642u), full}) {
            SCOPED_TRACE(size);
            test::writeBytes(folder / name, {});
            std::filesystem::resize_file(folder / name, size);
            // Both outcomes are pinned: returning requires the full size, throwing requires a
            // different one.
            try {
                openElevationFile(file, settings);
                EXPECT_EQ(size, full);
                EXPECT_TRUE(file.isOpen());
            } catch (const std::runtime_error& e) {
                EXPECT_NE(size, full) << e.what();
                EXPECT_FALSE(file.isOpen());
                EXPECT_EQ(std::string(e.what()),
                          std::string(name) + " is " + std::to_string(size) + " bytes long, not the " +
                              std::to_string(full) + " bytes of an ETOPO5 file in the " +
                              (dat ? "classic layout (2160 records of 8640 bytes, for a name holding \".dat\")"
                                   : "wide layout (2160 records of 8642 bytes, for a name without \".dat\")") +
                              ". etopo5-import converts other grids into one.");
            }
            // Also reached after a refusal, so close must accept a file that is not open.
            file.close();
        }
    }
}

TEST(RecordFile, ReportsFilesThatCannotBeOpened) {
    test::TempFolder folder;
    std::filesystem::create_directory(folder / "etopo5.raw");
    struct Case {
        std::filesystem::path path;
        int number;
        const char* text;
    };
    // A path that does not exist gives 53; one that exists but is a folder gives 75.
    for (const Case& c : {Case{folder / "missing.raw", 53, "File not found"},
                          Case{folder / "etopo5.raw", 75, "Path/File access error"}}) {
        RecordFile file;
        try {
            file.open(c.path, WideRecordLength);
            ADD_FAILURE() << c.path << " opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.path;
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_FALSE(file.isOpen());
    }
}

}  // namespace
}  // namespace quorvel
