/*
 * Drives the Save Map dialog as a user would and checks the files, settings, messages and
 * questions that result. Most tests prepare the Maps folder, call open(), type or click, and then
 * look at the folder and at what the fixture recorded instead of showing message boxes. A finished
 * save closes the dialog, so command_.box() becomes null; a failed or declined one keeps it open
 * with the typed name. deleteClosed() clears a closed dialog away before the next step. One test
 * saves from inside a running drawing pass, and the last checks how paths are joined without a
 * dialog.
 */
#include "save_box_fixture.h"

#include "bmp_file.h"
#include "error.h"
#include "qt_paths.h"
#include "elevation_file.h"
#include "image_surface.h"
#include "map_request.h"
#include "maps_folder.h"
#include "render_map.h"
#include "temp_folder.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cmath>
#include <functional>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// The expected text when the Maps folder cannot be made.
const QString CreateFolderFailed = QStringLiteral("Error : Couldn't create directory !");

// The conversion matters because QImage's == treats images of different formats as unequal,
// whatever their pixels. A file that is missing or unreadable gives a null image, which differs
// from the picture.
QImage readBack(const fs::path& file) {
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

TEST_F(SaveBoxTest, FirstOpenCreatesMapsFolderSilentlyListsItAndSavesIntoIt) {
    // These entries lie in the current folder, so a list that showed that folder instead of the
    // new Maps folder would not be empty.
    writeBytes(folder_ / "etopo5.raw", {1, 2});
    writeBytes(folder_ / "Notes.txt", {3});
    fs::create_directory(folder_ / "sub");

    SaveBox* box = open();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(fs::is_directory(mapsFolder()));
    EXPECT_EQ(settings_.MapsFolder, folder_.path().string() + "/Maps");
    // The folder just made, not the one it was made in.
    EXPECT_EQ(fileList()->count(), 0);

    typeAndSave(QStringLiteral("world"));
    EXPECT_EQ(command_.box(), nullptr);
    deleteClosed();
    EXPECT_EQ(mapsFolderFiles(), std::vector<std::string>{"world.BMP"});
    // The setting holds the name as written, with the added extension, not the typed "world".
    EXPECT_EQ(settings_.SaveName, "world.BMP");

    // A new dialog reads the folder again, so the file saved by the first one now appears.
    open();
    EXPECT_EQ(listed(), std::vector<std::string>{"world.BMP"});
}

TEST_F(SaveBoxTest, ExistingEmptyMapsFolderGivesEmptyList) {
    writeBytes(folder_ / "etopo5.raw", {1, 2});
    fs::create_directory(mapsFolder());
    open();
    EXPECT_EQ(fileList()->count(), 0);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SaveBoxTest, MapsAsFileIsReportedAndAFailedSaveKeepsProgramAndDialog) {
    // A plain file takes the name the folder needs, so the folder can neither be made nor be used.
    writeBytes(folder_ / "Maps", {9, 8, 7});
    writeBytes(folder_ / "etopo5.raw", {1, 2});

    open();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, CreateFolderFailed);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages_[0].title, QStringLiteral("Quorvel"));
    EXPECT_EQ(messages_[0].buttons, QMessageBox::Ok);
    // Nothing of the folder the file lies in.
    EXPECT_EQ(fileList()->count(), 0);

    typeAndSave(QStringLiteral("map"));
    // The message from opening is still in the list, so the one from the failed save is at index
    // 1.
    ASSERT_EQ(messages_.size(), 2u);
    // The error's number and text, then the file and what the system said of it.
    const QStringList lines = messages_[1].text.split('\n');
    ASSERT_EQ(lines.size(), 2) << messages_[1].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Error 75: Path/File access error"));
    EXPECT_TRUE(lines[1].startsWith(qtPath(mapsFolder() / "map.BMP") + ": ")) << lines[1].toStdString();
    // The path runs through Maps as if it were a folder, but it is a file, which the system
    // reports as ENOTDIR.
    EXPECT_TRUE(lines[1].endsWith(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << lines[1].toStdString();
    EXPECT_EQ(messages_[1].icon, QMessageBox::Critical);
    EXPECT_EQ(messages_[1].title, QStringLiteral("Quorvel"));
    ASSERT_NE(command_.box(), nullptr);
    EXPECT_TRUE(command_.box()->isVisible());
    EXPECT_EQ(nameBox()->text(), QStringLiteral("map"));
    // Neither the attempt to make the folder nor the failed save may touch the file in its place.
    EXPECT_EQ(readBytes(folder_ / "Maps"), (std::vector<std::uint8_t>{9, 8, 7}));
}

TEST_F(SaveBoxTest, NamesAreSavedAsTypedWithBmpAppendedUnlessHeld) {
    struct Case {
        QString typed;
        std::vector<std::string> written;
    };
    // In these cases a name stays as typed when it ends in .bmp in some mix of case or holds an
    // upper-case .BMP further in. So "a.BMP.old" is kept, while "a.bmp.old" gets .BMP added, and
    // so does "bmp", which has no dot. Blanks count as a name; an empty name writes nothing, yet
    // the dialog closes without a message.
    const std::vector<Case> cases{
        {QStringLiteral("map"), {"map.BMP"}},
        {QStringLiteral("map.bmp"), {"map.bmp"}},
        {QStringLiteral("map.Bmp"), {"map.Bmp"}},
        {QStringLiteral("a.BMP.old"), {"a.BMP.old"}},
        {QStringLiteral("a.bmp.old"), {"a.bmp.old.BMP"}},
        {QStringLiteral(".bmp"), {".bmp"}},
        {QStringLiteral("bmp"), {"bmp.BMP"}},
        {QStringLiteral("   "), {"   .BMP"}},
        {QString(), {}},
    };
    fs::create_directory(mapsFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed.toStdString() + "\"");
        // Files of the previous case are removed so that the listing below shows this case's
        // result alone.
        for (const auto& entry : fs::directory_iterator(mapsFolder())) fs::remove(entry.path());
        open();
        typeAndSave(c.typed);
        EXPECT_EQ(command_.box(), nullptr) << "the dialog closes after Save";
        deleteClosed();
        EXPECT_EQ(mapsFolderFiles(), c.written);
        EXPECT_TRUE(messages_.empty());
    }
}

TEST_F(SaveBoxTest, ClickedEntryGoesIntoNameBoxAndSaveReplacesThatFile) {
    fs::create_directory(mapsFolder());
    writeBytes(mapsFolder() / "old.BMP", {1, 2, 3});
    writeBytes(mapsFolder() / "other.txt", {4});
    open();
    ASSERT_EQ(listed(), (std::vector<std::string>{"old.BMP", "other.txt"}));

    QListWidget* list = fileList();
    // The click goes to the viewport because visualItemRect gives its rectangle in the viewport's
    // coordinates, not the list's own.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(nameBox()->text(), QStringLiteral("old.BMP"));
    // The click alone sets this, before anything is saved.
    EXPECT_EQ(settings_.SaveName, "old.BMP");

    QTest::mouseClick(saveButton(), Qt::LeftButton);
    // The file exists, so this save asks first; the fixture's default answer, AcceptRole, lets it
    // go ahead.
    EXPECT_EQ(readBack(mapsFolder() / "old.BMP"), picture_);
    EXPECT_EQ(mapsFolderFiles(), (std::vector<std::string>{"old.BMP", "other.txt"}));
}

// A map already there is replaced only when the user says so; Escape keeps it. A new
// name asks nothing.
TEST_F(SaveBoxTest, ReplacingAMapAsksFirst) {
    struct Case {
        const char* answer;
        QMessageBox::ButtonRole role;
        bool escape;
        bool replaced;
    };
    fs::create_directory(mapsFolder());
    // The Escape case answers with a key, so its role stands for no button.
    for (Case c : {Case{"Replace", QMessageBox::AcceptRole, false, true}, Case{"Keep", QMessageBox::RejectRole, false, false},
                   Case{"Escape", QMessageBox::InvalidRole, true, false}}) {
        SCOPED_TRACE(c.answer);
        // Written anew in each round, because the Replace round leaves a picture in this file.
        writeBytes(mapsFolder() / "old.BMP", {1, 2, 3});
        questions_.clear();
        // The answer has to be set before the save, since the question is asked and answered while
        // typeAndSave runs.
        answer_ = c.role;
        answerWithEscape_ = c.escape;
        open();
        typeAndSave(QStringLiteral("old"));
        ASSERT_EQ(questions_.size(), 1u);
        EXPECT_EQ(questions_[0].title, QStringLiteral("Quorvel"));
        EXPECT_EQ(questions_[0].text, QStringLiteral("old.BMP already exists in the Maps folder.\nDo you want to replace it?"));
        if (c.replaced) {
            EXPECT_EQ(readBack(mapsFolder() / "old.BMP"), picture_);
            EXPECT_EQ(command_.box(), nullptr);
        } else {
            EXPECT_EQ(readBytes(mapsFolder() / "old.BMP"), (std::vector<std::uint8_t>{1, 2, 3}));
            // The dialog stays, with the name, for another one.
            ASSERT_NE(command_.box(), nullptr);
            EXPECT_EQ(nameBox()->text(), QStringLiteral("old"));
            // Without this the next round's open() would get the same dialog back instead of a new
            // one.
            command_.box()->close();
        }
        deleteClosed();
    }
    questions_.clear();
    open();
    typeAndSave(QStringLiteral("new"));
    EXPECT_TRUE(questions_.empty());
    EXPECT_EQ(mapsFolderFiles(), (std::vector<std::string>{"new.BMP", "old.BMP"}));
    EXPECT_TRUE(messages_.empty());
}

// The frame goes to 0, 570 twips, unless it would cover the owner's menu bar there: on
// a screen where the bar wraps onto further rows it goes just below the last one.
TEST_F(SaveBoxTest, DialogStaysClearOfTheMenuBar) {
    owner_.setGeometry(0, 0, 640, 460);
    owner_.show();
    // The window must be on screen before its position is read, or the origin could still change.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
    const QPoint origin = owner_.mapToGlobal(QPoint(0, 0));
    for (int rows : {1, 2, 3}) {
        SCOPED_TRACE(rows);
        menus_->setGeometry(0, 0, 640, 19 * rows);
        SaveBox* box = open();
        // With 15 twips to a pixel, 570 twips are 38 pixels. If the origin is at y = 0, one row
        // ends at 19 and two at 38, so the dialog stays at 38; three rows end at 57 and push it
        // down to 57.
        const int below = origin.y() + 19 * rows;
        EXPECT_EQ(box->frameGeometry().topLeft(), QPoint(0, std::max(38, below)));
        box->close();
        deleteClosed();
    }
}

TEST_F(SaveBoxTest, SaveMapWhileOpenMovesTheSameDialogBackWithoutRefreshingItsList) {
    fs::create_directory(mapsFolder());
    writeBytes(mapsFolder() / "a.BMP", {1});
    SaveBox* box = open();
    EXPECT_EQ(box->frameGeometry().topLeft(), QPoint(0, 38));  // 0, 570 twips

    box->move(200, 300);
    // Added while the dialog is open; the list checked below must still lack it, as open() here
    // only moves the dialog back.
    writeBytes(mapsFolder() / "b.BMP", {2});
    EXPECT_EQ(open(), box);
    EXPECT_EQ(box->frameGeometry().topLeft(), QPoint(0, 38));
    EXPECT_EQ(listed(), std::vector<std::string>{"a.BMP"});
}

// The widget Tab moves the focus to from w.
QWidget* nextTabStop(QWidget* w) {
    // The focus chain is a ring that also holds widgets Tab skips, so those without the TabFocus
    // bit are passed over. If no other widget takes Tab, the walk comes back to w and returns it.
    QWidget* next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
}

TEST_F(SaveBoxTest, DialogIsAModelessWindowOfItsOwnerLaidOutInTwips) {
    SaveBox* box = open();
    EXPECT_TRUE(box->isWindow());
    // Its owner's: kept in front of the map's window, not beneath it.
    EXPECT_EQ(box->parentWidget(), &owner_);
    EXPECT_FALSE(box->isModal());
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Save Map"));
    // At 15 twips to a pixel, 2505 / 15 = 167 and 3150 / 15 = 210.
    EXPECT_EQ(box->size(), QSize(167, 210));  // 2505 x 3150 twips
    EXPECT_EQ(box->findChild<QWidget*>(QStringLiteral("Frame1"))->geometry(), QRect(4, 0, 161, 209));
    EXPECT_EQ(nameBox()->geometry(), QRect(16, 16, 129, 22));
    EXPECT_EQ(fileList()->geometry(), QRect(16, 44, 129, 132));
    EXPECT_EQ(saveButton()->geometry(), QRect(54, 181, 54, 21));
    EXPECT_EQ(saveButton()->text(), QStringLiteral("&Save"));
    // The casts give the braced list one element type; without them the loop's list could not be
    // deduced from two different pointer types.
    for (QWidget* w : {static_cast<QWidget*>(nameBox()), static_cast<QWidget*>(fileList())}) {
        EXPECT_EQ(w->font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 9.75);
    }
    EXPECT_EQ(box->focusWidget(), nameBox());
    // The order is a cycle: from the last control Tab goes back to the name box.
    EXPECT_EQ(nextTabStop(saveButton()), nameBox());
    EXPECT_EQ(nextTabStop(nameBox()), fileList());
    EXPECT_EQ(nextTabStop(fileList()), saveButton());
    // What a screen reader says of each control.
    auto said = [](QWidget* w, QAccessible::Text text) {
        return QAccessible::queryAccessibleInterface(w)->text(text).toStdString();
    };
    EXPECT_EQ(said(nameBox(), QAccessible::Name), "Map name");
    EXPECT_EQ(said(fileList(), QAccessible::Name), "Files in the Maps folder");
    // The accessible name leaves out the & that marks the shortcut letter in the button's text.
    EXPECT_EQ(said(saveButton(), QAccessible::Name), "Save");
    for (QWidget* w : {static_cast<QWidget*>(nameBox()), static_cast<QWidget*>(fileList()),
                       static_cast<QWidget*>(saveButton())})
        EXPECT_FALSE(said(w, QAccessible::Description).empty()) << w->objectName().toStdString();
}

// Keys pressed right after the dialog opens type the name, blanks and all, and Return
// saves it.
TEST_F(SaveBoxTest, TypingRightAfterOpeningNamesTheMap) {
    SaveBox* box = open();
    // The keys go to whichever widget has the focus, not to nameBox() directly, so this also
    // proves that typing works without a click first.
    QTest::keyClicks(box->focusWidget(), QStringLiteral("my map"));
    // The blank in the name must not have pressed a button or closed the dialog.
    EXPECT_NE(command_.box(), nullptr);
    QTest::keyClick(box->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(command_.box(), nullptr);
    deleteClosed();
    EXPECT_EQ(mapsFolderFiles(), std::vector<std::string>{"my map.BMP"});
}

TEST_F(SaveBoxTest, BmpHoldsThePicturePixelForPixel) {
    open();
    typeAndSave(QStringLiteral("pixels"));
    const QImage back = readBack(mapsFolder() / "pixels.BMP");
    EXPECT_EQ(back.size(), picture_.size());
    EXPECT_EQ(back, picture_);
}

// The file may not grow past limit bytes while it lives: the write fails as on a full
// disk, without needing one.
class FileSizeLimit {
public:
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with EFBIG instead, so the handler is set before the limit is
    // lowered.
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit is lowered; a process without privileges can raise that again up to
        // the hard limit, which the destructor relies on.
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        // The limit goes back up before the old handler returns, so no write can meet the low
        // limit with the default action in place. The limit covers the whole process, so the
        // object should live briefly.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(SaveBoxTest, FailedWriteLeavesTheExistingFileWhole) {
    fs::create_directory(mapsFolder());
    const QImage earlier = patternPicture(16, 8);
    // Written before the limit applies, so there is a complete earlier file to protect.
    writeBmpFile(earlier, mapsFolder() / "keep.BMP");
    const auto before = readBytes(mapsFolder() / "keep.BMP");

    open();
    {
        // The new picture's file must need more than these 4096 bytes for the save to fail. The
        // braces end the limit before the checks and the second save.
        FileSizeLimit limit(4096);
        typeAndSave(QStringLiteral("keep"));
    }
    ASSERT_EQ(messages_.size(), 1u);
    // Past the size limit the system's own reason is shown, in its own words, under a
    // number of the system's errors, with the file.
    EXPECT_EQ(messages_[0].text, QStringLiteral("Error %1: %2").arg(10000 + EFBIG).arg(QString::fromLocal8Bit(std::strerror(EFBIG))) +
                                     '\n' + qtPath(mapsFolder() / "keep.BMP") + ": cannot write: " +
                                     QString::fromLocal8Bit(std::strerror(EFBIG)));
    ASSERT_NE(command_.box(), nullptr);
    EXPECT_EQ(nameBox()->text(), QStringLiteral("keep"));
    EXPECT_EQ(readBytes(mapsFolder() / "keep.BMP"), before);
    EXPECT_EQ(mapsFolderFiles(), std::vector<std::string>{"keep.BMP"}) << "no half-written file left";

    // Once the file can be written, the same dialog saves it.
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(readBack(mapsFolder() / "keep.BMP"), picture_);
}

// The window's picture as the drawing pass reaches it, with a hook where the window
// would let pending events run.
class PictureSurface : public MapSurface {
public:
    // Keeps a reference, so the picture must outlive the surface, and a save during the pass reads
    // the very image being drawn.
    explicit PictureSurface(QImage& picture) : picture_(picture) {}
    std::function<void()> onPendingEvents;

    void UsePixelScale() override {}
    void PlotPoint(float x, float y, std::uint32_t colour) override {
        // nearbyint rounds halves to the even number in the default rounding mode, so 2.5 gives 2
        // and 3.5 gives 4. Points that land outside the picture are dropped, as setPixel does not
        // accept them.
        const int px = static_cast<int>(std::nearbyint(x)), py = static_cast<int>(std::nearbyint(y));
        if (picture_.rect().contains(px, py)) picture_.setPixel(px, py, argbFromColour(colour));
    }
    void SetBusyPointer(bool) override {}
    void ShowProgress(const std::string&) override {}
    void SetMenuEnabled(MapCommand, bool) override {}
    void ProcessPendingEvents() override {
        // The hook runs first, so a click it sends is handled at a known row, before other waiting
        // events.
        if (onPendingEvents) onPendingEvents();
        QCoreApplication::processEvents();
    }
    // The pass is expected to succeed here, so a reported error fails the test.
    void ShowErrorMessage(const std::string& text) override { ADD_FAILURE() << text; }

private:
    QImage& picture_;
};

TEST_F(SaveBoxTest, SaveDuringDrawingWritesWhatIsDrawnSoFar) {
    writeElevationFile(folder_ / "etopo5.raw", false, 2160,
                       [](int record, int cell) { return (record * 7 + cell * 3) % 7000 - 2500; });
    // Settings and picture are replaced before open(), which stores the Maps folder in these same
    // settings; assigning them later would overwrite it.
    settings_ = settingsFor({folder_ / "etopo5.raw", sizeEntryOfWidth(640), 0, 8});
    picture_ = QImage(640, 320, QImage::Format_RGB32);
    picture_.fill(argbFromColour(PictureBackColour));
    // The copy shares its pixels with picture_ until drawing starts; QImage then separates the
    // two, so this one stays blank.
    const QImage blank = picture_;

    open();
    QTest::keyClicks(nameBox(), QStringLiteral("partial"));
    PictureSurface surface(picture_);
    int rows = 0;
    QImage atSave;
    surface.onPendingEvents = [&] {
        // Acts on the hundredth call alone; earlier and later calls return at once.
        if (++rows != 100) return;
        // Taken just before the click, because the drawing goes on changing picture_ afterwards.
        atSave = picture_.copy();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
    };
    MapRenderer(settings_, surface).RenderMap();

    // The hook runs once for each of the 320 picture rows, which is what lets the count stand for
    // a row number.
    ASSERT_EQ(rows, 320);
    const QImage saved = readBack(mapsFolder() / "partial.BMP");
    EXPECT_EQ(saved, atSave);
    EXPECT_NE(saved, picture_) << "the drawing went on after the save";
    EXPECT_NE(saved, blank);
    // After 100 calls rows 0 to 99 are drawn, so the remaining 220, from row 100 to 319, must
    // still have the background colour.
    EXPECT_EQ(saved.copy(0, 100, 640, 220), blank.copy(0, 100, 640, 220));
}

TEST(MapsFolderTest, FolderAndNameAreJoinedAsTheyAre) {
    // The separator is added even after a root that already ends in one, which gives two; the
    // leading blank of a file name below is kept as well.
    EXPECT_EQ(mapsFolderFor("/"), "//Maps");
    EXPECT_EQ(mapsFolderFor("/home/ann"), "/home/ann/Maps");
    EXPECT_EQ(mapFilePath("/home/ann/Maps", " my map.BMP"), "/home/ann/Maps/ my map.BMP");
}

}  // namespace
}  // namespace quorvel::test
