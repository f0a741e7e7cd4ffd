// The main of the tests that need widgets. Without a display of their own they draw on
// Qt's offscreen platform unless told otherwise. The window's tests run under the
// program's own application object, which the window counts on as the program does;
// the others under a plain one of the program's name.
#ifdef QUORVEL_TEST_PROGRAM_APPLICATION
#include "quorvel_application.h"
using TestApplication = quorvel::QuorvelApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests start the binary afresh rather than forking a process that holds a
    // running toolkit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestApplication app(argc, argv);
#ifndef QUORVEL_TEST_PROGRAM_APPLICATION
    // Named as the program's application names itself: message boxes take their title
    // from it.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
#endif
    return RUN_ALL_TESTS();
}
