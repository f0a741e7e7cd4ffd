#include "bmp_file.h"
#include "mounted_folder.h"
#include "save_box_fixture.h"
#include "temp_folder.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

class SaveFaultTest : public SaveBoxTest {
protected:
    // An earlier map in the maps folder, which a failed save must leave as it was.
    void keepEarlierMap() {
        writeBmpFile(patternPicture(16, 8), mapsFolder() / "keep.BMP");
        before_ = readBytes(mapsFolder() / "keep.BMP");
    }
    // The save fails with its error shown, the dialog stays with the name as typed, and
    // nothing in the folder changes.
    void expectFailedSave(const QString& errorStart) {
        open();
        typeAndSave(QStringLiteral("keep"));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, QStringLiteral("Quorvel"));
        EXPECT_TRUE(messages_[0].text.startsWith(errorStart)) << messages_[0].text.toStdString();
        ASSERT_NE(command_.box(), nullptr);
        EXPECT_EQ(nameBox()->text(), QStringLiteral("keep"));
        EXPECT_EQ(readBytes(mapsFolder() / "keep.BMP"), before_);
        EXPECT_EQ(mapsFolderFiles(), std::vector<std::string>{"keep.BMP"});
    }

    std::vector<std::uint8_t> before_;
};

TEST_F(SaveFaultTest, AReadOnlyMapsFolderKeepsTheEarlierMapAndTheDialog) {
    fs::create_directory(mapsFolder());
    if (::geteuid() != 0) {
        keepEarlierMap();
        fs::permissions(mapsFolder(), fs::perms::owner_read | fs::perms::owner_exec);
        expectFailedSave(QStringLiteral("Error 75: Path/File access error"));
        fs::permissions(mapsFolder(), fs::perms::owner_all);
    } else {
        // Permissions do not stop root: a read-only file system does.
        MountedFolder maps(mapsFolder(), "size=4m");
        if (!maps.mounted()) GTEST_SKIP() << "cannot mount a file system here: " << maps.problem();
        keepEarlierMap();
        ASSERT_TRUE(maps.makeReadOnly(true));
        expectFailedSave(QStringLiteral("Error 75: Path/File access error"));
        ASSERT_TRUE(maps.makeReadOnly(false));
    }
    // Once the folder can be written, the same dialog saves the map.
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(QImage(QString::fromStdString((mapsFolder() / "keep.BMP").string()))
                  .convertToFormat(QImage::Format_RGB32),
              picture_);
}

TEST_F(SaveFaultTest, AFullDiskKeepsTheEarlierMapAndTheDialog) {
    fs::create_directory(mapsFolder());
    // Room for the small earlier map, not for the picture's 600 KB.
    MountedFolder maps(mapsFolder(), "size=64k");
    if (!maps.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << maps.problem();
    keepEarlierMap();
    expectFailedSave(QStringLiteral("Error %1: %2").arg(ENOSPC).arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
}

}  // namespace
}  // namespace quorvel::test
