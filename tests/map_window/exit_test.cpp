#include "error.h"
#include "fatal_error.h"
#include "window_fixture.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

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

}  // namespace
}  // namespace quorvel::test
