#include <QCoreApplication>

#include <gtest/gtest.h>

// QProcess and the command line parser want an application object; no display.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
