// Window tests run offscreen with one application object for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/files.h"
#include "platform/qt/QtDialogs.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    kolvi::InitFileServices();
    QApplication app(argc, argv);
    kolvi::InstallQtTranslation();  // as the program does
    return RUN_ALL_TESTS();
}
