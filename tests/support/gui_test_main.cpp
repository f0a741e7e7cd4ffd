#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The tests need no display of their own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests start the binary afresh rather than forking a process that holds a
    // running toolkit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
