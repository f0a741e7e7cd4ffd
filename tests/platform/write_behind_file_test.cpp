/*
 * Checks that WriteBehindFile, used through Qt's open, write and commit, puts every byte into the
 * target in order, and that a cancelled write changes nothing. Both tests start from a three-byte
 * old file, so a target left alone can be told from a replaced one.
 */
#include "qt_paths.h"
#include "temp_folder.h"
#include "write_behind_file.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Pieces of every kind Qt's writers hand over: a few bytes that stay in Qt's own
// buffer, pieces that straddle a stretch, and pieces larger than a stretch.
std::vector<std::uint8_t> writeInPieces(WriteBehindFile& file) {
    std::vector<std::uint8_t> all;
    const qint64 sizes[] = {54, 12960, 1, WriteBehindFile::Stretch - 7, 3,
                            3 * WriteBehindFile::Stretch + 11, 12960, 40000};
    std::uint8_t next = 0;
    for (qint64 size : sizes) {
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(size));
        for (auto& byte : piece) byte = next += 37;
        // Qt's write returns the number of bytes taken, so a short write is reported here, at its
        // piece, and not only in the final comparison.
        EXPECT_EQ(file.write(reinterpret_cast<const char*>(piece.data()), size), size);
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

TEST(WriteBehindFile, CommitsEveryByteInOrder) {
    test::TempFolder folder;
    const auto path = folder / "map.bmp";
    test::writeBytes(path, {1, 2, 3});
    WriteBehindFile file(qtPath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto written = writeInPieces(file);
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(test::readBytes(path), written);
}

TEST(WriteBehindFile, CancelledWritingLeavesTheOldFileAsItWas) {
    test::TempFolder folder;
    const auto path = folder / "map.bmp";
    test::writeBytes(path, {1, 2, 3});
    {
        WriteBehindFile file(qtPath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        writeInPieces(file);
        file.cancelWriting();
        // Cancelling is final: the commit that follows must report failure and not replace the
        // target.
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(test::readBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
    // One entry means the old file alone, with no temporary file left once the writer is
    // destroyed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace quorvel
