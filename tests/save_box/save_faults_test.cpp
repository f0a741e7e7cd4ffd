#include "bmp_file.h"
#include "error.h"
#include "mounted_folder.h"
#include "qt_paths.h"
#include "save_box_fixture.h"
#include "temp_folder.h"

#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>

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
    // The save fails with its error shown, then the file and the system's reason; the
    // dialog stays with the name as typed, and nothing in the folder changes.
    void expectFailedSave(const Error& error, int cause) {
        open();
        typeAndSave(QStringLiteral("keep"));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].title, QStringLiteral("Quorvel"));
        const QStringList lines = messages_[0].text.split('\n');
        ASSERT_EQ(lines.size(), 2) << messages_[0].text.toStdString();
        EXPECT_EQ(lines[0].toStdString(), errorBoxText(error));
        EXPECT_TRUE(lines[1].startsWith(qtPath(mapsFolder() / "keep.BMP") + ": ")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QString::fromLocal8Bit(std::strerror(cause)))) << lines[1].toStdString();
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
        expectFailedSave(pathFileAccessError(), EACCES);
        fs::permissions(mapsFolder(), fs::perms::owner_all);
    } else {
        // Permissions do not stop root: a read-only file system does.
        MountedFolder maps(mapsFolder(), "size=4m");
        if (!maps.mounted()) GTEST_SKIP() << "cannot mount a file system here: " << maps.problem();
        keepEarlierMap();
        ASSERT_TRUE(maps.makeReadOnly(true));
        expectFailedSave(pathFileAccessError(), EROFS);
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
    // The disk's own number for no space, not the system's.
    expectFailedSave(Error(61, "Disk full"), ENOSPC);
}

// Out of file descriptors the save says so, not that the path cannot be written.
TEST_F(SaveFaultTest, TooManyOpenFilesIsSaidSo) {
    // UndefinedBehaviorSanitizer checks each new kind of cast or call with a pipe of its
    // own, which the exhausted limit refuses: it would report the test's own steps.
    if (QUORVEL_SANITIZED) GTEST_SKIP() << "the sanitizer needs descriptors of its own to check casts";
    fs::create_directory(mapsFolder());
    keepEarlierMap();
    open();
    QTest::keyClicks(nameBox(), QStringLiteral("keep"));
    QPushButton* save = saveButton();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // No descriptor is left beyond those already open.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.split('\n').front().toStdString(), "Error 67: Too many files");
    EXPECT_EQ(readBytes(mapsFolder() / "keep.BMP"), before_);
    EXPECT_EQ(mapsFolderFiles(), std::vector<std::string>{"keep.BMP"});
}

// What stands at the map's name in the maps folder: a file is replaced, through a link
// to it, and the link stays; anything else is refused with the dialog kept and the
// thing left as it was.
TEST_F(SaveFaultTest, OnlyAFileOrALinkToOneIsReplaced) {
    const struct {
        const char* name;
        bool needsRoot;
        std::function<fs::path(const fs::path& maps)> make;  // what must stay what it is
        bool replaced;
    } cases[] = {
        {"link to a file", false,
         [](const fs::path& maps) {
             writeBytes(maps / "real.BMP", {1, 2, 3});
             fs::create_symlink("real.BMP", maps / "keep.BMP");
             return maps / "real.BMP";
         },
         true},
        {"link to a character device", true,
         [](const fs::path& maps) {
             ::mknod((maps / "full").c_str(), S_IFCHR | 0600, makedev(1, 7));
             fs::create_symlink("full", maps / "keep.BMP");
             return maps / "full";
         },
         false},
        {"FIFO", false,
         [](const fs::path& maps) {
             ::mkfifo((maps / "keep.BMP").c_str(), 0600);
             return maps / "keep.BMP";
         },
         false},
        {"folder", false,
         [](const fs::path& maps) {
             fs::create_directory(maps / "keep.BMP");
             return maps / "keep.BMP";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "skipped without root: " << c.name << "\n";
            continue;
        }
        fs::remove_all(mapsFolder());
        fs::create_directory(mapsFolder());
        const fs::path kept = c.make(mapsFolder());
        const auto kind = fs::symlink_status(kept).type();
        const auto before = mapsFolderFiles();
        messages_.clear();
        open();
        typeAndSave(QStringLiteral("keep"));
        EXPECT_EQ(mapsFolderFiles(), before);
        EXPECT_EQ(fs::symlink_status(kept).type(), kind);
        if (c.replaced) {
            EXPECT_TRUE(messages_.empty());
            EXPECT_TRUE(fs::is_symlink(mapsFolder() / "keep.BMP"));
            EXPECT_EQ(QImage(qtPath(kept)).convertToFormat(QImage::Format_RGB32), picture_);
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_TRUE(messages_[0].text.startsWith(QStringLiteral("Error 75: Path/File access error\n")));
            ASSERT_NE(command_.box(), nullptr);
            command_.box()->close();
        }
        deleteClosed();
    }
}

// A name as long as a folder takes is saved, and saved over, like any other.
TEST_F(SaveFaultTest, ALongestNameIsSavedTwice) {
    const QString name(251, QLatin1Char('m'));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        open();
        typeAndSave(name);
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(command_.box(), nullptr);
        deleteClosed();
    }
    EXPECT_EQ(mapsFolderFiles(), std::vector<std::string>{name.toStdString() + ".BMP"});
}

// A listed name that is not valid UTF-8, picked from the list, saves over that very file.
TEST_F(SaveFaultTest, AListedNameThatIsNotUtf8IsReplacedFromTheList) {
    const std::string name = "bad\xe9.BMP";
    fs::create_directory(mapsFolder());
    writeBytes(mapsFolder() / name, {1, 2, 3});
    open();
    ASSERT_EQ(fileList()->count(), 1);
    QListWidgetItem* item = fileList()->item(0);
    QTest::mouseClick(fileList()->viewport(), Qt::LeftButton, {}, fileList()->visualItemRect(item).center());
    ASSERT_TRUE(item->isSelected());
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(mapsFolderFiles(), std::vector<std::string>{name});
    // Read by its bytes: Qt's own file names would not reach it.
    const auto bytes = readBytes(mapsFolder() / name);
    EXPECT_EQ(QImage::fromData(bytes.data(), static_cast<int>(bytes.size())).convertToFormat(QImage::Format_RGB32),
              picture_);
}

}  // namespace
}  // namespace quorvel::test
