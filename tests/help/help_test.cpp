/*
 * Drives the Help menu's entries and the help calls beneath them, and checks the viewer window
 * that results. Two hooks catch what would otherwise leave the program: an observer records help
 * calls, and a runner takes the place of showing a message box. A test acts through showHelpEntry,
 * QuitHelp or WinHelp, then compares those records and whatever openHelpViewer returns. A closed
 * viewer goes only when its deferred delete is delivered, so tests flush that event before
 * expecting a null pointer. The real help file has to lie beside the test program.
 */
#include "about_box.h"
#include "message_box.h"
#include "help_menu.h"
#include "help_viewer.h"
#include "map_settings.h"
#include "temp_folder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using namespace std::string_literals;

// The folder's ending is judged without its trailing blanks, but the path is built from the folder
// as given. "/opt/quorvel/  " therefore counts as ending in a slash and gets no second one, yet
// keeps its two blanks before the file name. An empty or all-blank folder has no slash to find and
// gets one.
TEST(HelpFilePathTest, SeparatorIsAddedUnlessTheTrimmedFolderEndsInOne) {
    struct Case {
        std::string folder, path;
    };
    const std::vector<Case> cases{
        {"/", "/Quorvel.HLP"},
        {"/opt/quorvel", "/opt/quorvel/Quorvel.HLP"},
        {"/opt/quorvel/  ", "/opt/quorvel/  Quorvel.HLP"},
        {"/opt/quorvel  ", "/opt/quorvel  /Quorvel.HLP"},
        {"  /", "  /Quorvel.HLP"},
        {"   ", "   /Quorvel.HLP"},
        {"", "/Quorvel.HLP"},
    };
    // The quotes in the failure message make trailing blanks visible.
    for (const Case& c : cases) EXPECT_EQ(helpFilePathFor(c.folder), c.path) << '"' << c.folder << '"';
}

// The help requests made, the message boxes shown, and a window to own the viewer.
class HelpTest : public testing::Test {
protected:
    // Both hooks hold a pointer to this fixture, so they must not stay installed after it; the
    // ones they replace are kept for the destructor.
    HelpTest() {
        previousObserver_ = setHelpCallObserver([this](const HelpCall& call) { calls_.push_back(call); });
        // Only notes the box and returns: nothing is shown, so no modal loop waits for a click.
        previousRunner_ = setMessageBoxRunner([this](QMessageBox& box) {
            boxes_.push_back({box.icon(), box.windowTitle(), box.text(), box.standardButtons()});
        });
        SetHelpFile(settings_, helpOwnerHandle(&window_));
    }
    // The viewer outlives the call that opened it, so one left open would be found by the next
    // test. It is deleted directly, which needs no event loop, and before the hooks that refer to
    // this object are put back.
    ~HelpTest() override {
        if (HelpViewer* viewer = openHelpViewer()) delete viewer;
        setHelpCallObserver(previousObserver_);
        setMessageBoxRunner(previousRunner_);
    }
    // The test body runs outside an event loop, where a posted deferred delete would just wait. A
    // null receiver means the pending deletes of all objects are delivered.
    static void deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Holds copies, since the box handed to the runner need not live on after the call.
    struct Box {
        QMessageBox::Icon icon;
        QString title, text;
        QMessageBox::StandardButtons buttons;
    };
    QWidget window_;
    MapSettings settings_;
    std::vector<HelpCall> calls_;
    std::vector<Box> boxes_;

private:
    HelpCallObserver previousObserver_;
    MessageBoxRunner previousRunner_;
};

TEST_F(HelpTest, SetHelpFilePointsAtTheProgramFolderAndRecordsTheOwner) {
    EXPECT_EQ(settings_.HelpOwner, helpOwnerHandle(&window_));
    // Without this, the owner checks would also pass for a window that was never recorded.
    EXPECT_NE(helpOwnerHandle(&window_), helpOwnerHandle(nullptr));
    EXPECT_EQ(helpFilePath(),
              QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/Quorvel.HLP");
}

TEST_F(HelpTest, HelpFileOpensTheViewerOnEveryClickAndExitClosesIt) {
    showHelpEntry(settings_, &window_, 0);
    showHelpEntry(settings_, &window_, 0);
    ASSERT_EQ(calls_.size(), 2u);
    for (const HelpCall& call : calls_) {
        EXPECT_EQ(call.owner, settings_.HelpOwner);
        EXPECT_EQ(call.helpFile, helpFilePath());
        EXPECT_EQ(call.command, HELP_CONTENTS);
        // The s suffix keeps all four bytes; made from a plain literal, the string would end at
        // the first zero.
        EXPECT_EQ(call.data, "B\0\0\0"s);
    }
    HelpViewer* viewer = openHelpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->browser()->toPlainText().contains(QStringLiteral("Saving a map")));
    EXPECT_TRUE(boxes_.empty());

    QuitHelp(settings_);
    ASSERT_EQ(calls_.size(), 3u);
    EXPECT_EQ(calls_[2].owner, settings_.HelpOwner);
    EXPECT_EQ(calls_[2].helpFile, helpFilePath());
    EXPECT_EQ(calls_[2].command, HELP_QUIT);
    EXPECT_EQ(calls_[2].data, "\0\0\0\0"s);
    // Closing only schedules the deletion, so the pointer turns null after this and not before.
    deleteClosed();
    EXPECT_EQ(openHelpViewer(), nullptr);
}

TEST_F(HelpTest, ExitSendsQuitEvenWhenHelpWasNeverOpened) {
    QuitHelp(settings_);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].owner, settings_.HelpOwner);
    EXPECT_EQ(calls_[0].command, HELP_QUIT);
    EXPECT_EQ(openHelpViewer(), nullptr);
}

// WinHelp is called directly here because the menu entry uses the program's own help path. The
// viewer still opens, and its page carries the message and the path.
TEST_F(HelpTest, MissingHelpFileIsReportedByTheViewerNotTheProgram) {
    const std::string missing = "/nonexistent-folder/Quorvel.HLP";
    WinHelp(settings_.HelpOwner, missing, HELP_CONTENTS, "B\0\0\0");
    HelpViewer* viewer = openHelpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    const QString shown = viewer->browser()->toPlainText();
    EXPECT_TRUE(shown.contains(QString::fromStdString(missing))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("could not be opened")));
    EXPECT_TRUE(boxes_.empty());
    // The recorded boxes are only those that went through the runner; this finds one put up in any
    // other way.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr);
}

TEST_F(HelpTest, AboutBoxShowsTheVersionABlankLineAndTheCredit) {
    showHelpEntry(settings_, &window_, 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text,
              QStringLiteral("Quorvel v 0.20\n\nRelief maps from the ETOPO5 global elevation grid."));
    EXPECT_EQ(boxes_[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes_[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(boxes_[0].title, QStringLiteral("Quorvel"));
    EXPECT_TRUE(calls_.empty());
}

TEST_F(HelpTest, OtherEntriesDoNothing) {
    // The values just outside the two entries, 0 and 1, and the largest the index type holds.
    for (std::int16_t index : {std::int16_t{-1}, std::int16_t{2}, std::int16_t{32767}})
        showHelpEntry(settings_, &window_, index);
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(openHelpViewer(), nullptr);
}

// The viewer from the keyboard: a link followed with Tab and Return, Back and Forward,
// Find with its next place and its miss, Escape for the find bar and then the window;
// and the file read anew when asked for again.
TEST_F(HelpTest, ViewerFollowsLinksFindsWordsAndClosesWithEscape) {
    test::TempFolder folder;
    // A copy, because the file is overwritten further down and the installed one must stay whole
    // for other tests.
    const std::string file = (folder / "Quorvel.HLP").string();
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Quorvel.HLP"), QString::fromStdString(file));
    WinHelp(settings_.HelpOwner, file, HELP_CONTENTS, "B\0\0\0");
    HelpViewer* viewer = openHelpViewer();
    ASSERT_NE(viewer, nullptr);
    QTextBrowser* text = viewer->browser();
    // Keys go to whichever widget has the focus at that moment, as real ones would, so the focus
    // changes made by the viewer are tested along with the keys.
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : viewer;
        QTest::keyClick(target, k, m);
    };
    // No widget has the focus until the window is active, and keys sent earlier would miss the
    // text.
    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    ASSERT_EQ(QApplication::focusWidget(), text);

    key(Qt::Key_Tab);  // the first link of the contents
    key(Qt::Key_Return);
    EXPECT_EQ(text->source().fragment(), "what");
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(text->source().fragment(), "");
    key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(text->source().fragment(), "what");

    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(viewer->findBox()->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), viewer->findBox());
    QTest::keyClicks(viewer->findBox(), QStringLiteral("scroll bar"));
    EXPECT_EQ(text->textCursor().selectedText().toLower(), "scroll bar");
    // F3 must move on from here, which needs the words at two places or more in the help text.
    const int first = text->textCursor().position();
    key(Qt::Key_F3);
    EXPECT_NE(text->textCursor().position(), first) << "F3 finds the next place";
    QTest::keyClicks(viewer->findBox(), QStringLiteral("zzq"));
    // The label is looked up by its object name; under another name findChild gives null.
    EXPECT_EQ(viewer->findChild<QLabel*>("findResult")->text(), "Not found");

    key(Qt::Key_Escape);
    EXPECT_FALSE(viewer->findBox()->isVisible());
    EXPECT_TRUE(viewer->isVisible());

    // Asked for again, the file is read as it is now.
    QFile changed(QString::fromStdString(file));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    changed.write("<html><body><p>Changed text</p></body></html>");
    // Closing writes out the buffered text, so the viewer reads all of it.
    changed.close();
    WinHelp(settings_.HelpOwner, file, HELP_CONTENTS, "B\0\0\0");
    EXPECT_EQ(openHelpViewer(), viewer);
    EXPECT_EQ(text->toPlainText(), "Changed text");

    key(Qt::Key_Escape);
    // Checked before the deferred delete is delivered, as the pointer dangles afterwards.
    EXPECT_FALSE(viewer->isVisible());
    deleteClosed();
    EXPECT_EQ(openHelpViewer(), nullptr);
}

TEST(HelpFileTest, InstalledBesideTheProgramCoveringMenusSchemesMapsAndData) {
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/Quorvel.HLP"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // The search runs over the raw file, so a phrase broken up by a tag or a line end would not be
    // found.
    const QString text = QString::fromUtf8(file.readAll());
    for (const char* topic :
         {"File", "Exit", "Map Size", "World Map Type", "Add Grid", "Colour Scheme", "Display Map",
          "Save Map", "Help File", "Copyright and Version", "Green/blue (solid)",
          "Green/blue (land relief)", "Green/blue (land relief/bathymetry)", "Olive relief",
          "Olive relief + bathymetry", "Coloured Relief (with key)", "Graduated Relief + bathymetry",
          "KEY", "Maps", ".BMP", "ETOPO5", "etopo5-import", "ferret-datasets", "pointer readout",
          "Page Up", "Home and End", "wheel", "Ctrl+S", "Ctrl+Q", "F1", "Alt+Left", "Ctrl+F", "Escape"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
    // The progress follows Help, on whichever row of the bar that is.
    EXPECT_FALSE(text.contains(QStringLiteral("right of the menu bar")));
}

}  // namespace
}  // namespace quorvel
