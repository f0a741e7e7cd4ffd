#include "error.h"
#include "fatal_error.h"
#include "window_fixture.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace quorvel::test {
namespace {

// Each of these ends the process; they run in a fresh copy of the test binary.
using ExitTest = WindowTest;

TEST_F(ExitTest, ExitEndsTheProgramAtOnceInTheMiddleOfADrawing) {
    EXPECT_EXIT(
        {
            startIn();
            trigger("m_scalepct(5)");
            duringEventRun(2, [this] {
                std::fprintf(stderr, "exit at%s\n", action("prcent")->text().toUtf8().constData());
                trigger("m_end");
            });
            trigger("m_drawmap");
            std::fprintf(stderr, "drawing ran on\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "exit at 0% completed\n$");
}

TEST_F(ExitTest, ClosingTheWindowDuringADrawingEndsTheRunCleanly) {
    EXPECT_EXIT(
        {
            startIn();
            trigger("m_scalepct(5)");
            window_->show();
            QTimer::singleShot(0, window_.get(), [this] {
                duringEventRun(2, [this] { window_->close(); });
                trigger("m_drawmap");
                std::fprintf(stderr, "drawing stopped at%s\n",
                             action("prcent")->text().toUtf8().constData());
            });
            const int code = QApplication::exec();
            window_.reset();
            std::fprintf(stderr, "event loop ended with %d\n", code);
            std::exit(code);
        },
        ::testing::ExitedWithCode(0), "drawing stopped at 0% completed\nevent loop ended with 0\n$");
}

TEST_F(ExitTest, AnErrorNoHandlerCatchesIsShownWithItsNumberThenEndsTheProgram) {
    EXPECT_EXIT(
        {
            startIn();
            QTimer::singleShot(0, window_.get(), [] { runHandler([] { throw overflowError(); }); });
            QTimer::singleShot(2000, [] { std::exit(3); });
            QApplication::exec();
        },
        ::testing::ExitedWithCode(1), "box Quorvel: Error 6: Overflow\n$");
}

// Its line on the terminal shows a control byte of the message (a file's name, say)
// escaped, as the box does.
TEST_F(ExitTest, AnErrorNoHandlerCatchesReachesTheTerminalEscaped) {
    EXPECT_EXIT(
        {
            startIn();
            QTimer::singleShot(0, window_.get(), [] {
                runHandler([] { throw std::runtime_error("cannot read \x1b]0;owned\x07.tif"); });
            });
            QTimer::singleShot(2000, [] { std::exit(3); });
            QApplication::exec();
        },
        ::testing::ExitedWithCode(1), "quorvel: Error: cannot read \\\\x1b]0;owned\\\\x07\\.tif\n");
}

// A FIFO put where the elevation file was is refused at once by the drawing, so the
// window still answers and Exit ends the program; the process ends within 3 seconds or
// the test fails.
TEST_F(ExitTest, AFifoInPlaceOfTheElevationFileLeavesExitWorking) {
    EXPECT_EXIT(
        {
            startIn({"etopo5.raw"});
            std::filesystem::remove(folder_ / "etopo5.raw");
            ::mkfifo((folder_ / "etopo5.raw").c_str(), 0600);
            QTimer::singleShot(3000, [] { std::exit(3); });
            QTimer::singleShot(0, window_.get(), [this] {
                trigger("m_drawmap");
                for (const auto& box : catcher_->boxes())
                    std::fprintf(stderr, "box %s\n", box.text.toUtf8().constData());
                trigger("m_end");
            });
            QApplication::exec();
        },
        ::testing::ExitedWithCode(0), "box Path/File access error\n$");
}

// A current folder that was deleted before start-up is reported like every other
// error, by its number and text.
TEST_F(ExitTest, ADeletedCurrentFolderIsShownWithItsNumber) {
    EXPECT_EXIT(
        {
            const auto gone = folder_ / "gone";
            std::filesystem::create_directory(gone);
            std::filesystem::current_path(gone);
            std::filesystem::remove(gone);
            QTimer::singleShot(3000, [] { std::exit(3); });
            runHandler([this] {
                MapWindow window(settings_);
                window.startUp();
            });
            std::exit(4);
        },
        ::testing::ExitedWithCode(1), "box Quorvel: Error 53: File not found\n$");
}

}  // namespace
}  // namespace quorvel::test
