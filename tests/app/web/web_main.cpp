// The service's tests run with a fixed clock, as the command-line tool they
// compare with does, and with the toolkit's fonts off screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <csignal>

int main(int argc, char** argv) {
    setenv("SOURCE_DATE_EPOCH", "1262527509", 1);
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
