// The test program of the windows: runs headless, with one application object for all tests.

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the windows write for the desktop (file types, icons) goes here, not to the home,
    QTemporaryDir desktopFolders;
    qputenv("XDG_DATA_HOME", (desktopFolders.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", (desktopFolders.path() + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (desktopFolders.path() + QStringLiteral("/config")).toLocal8Bit());
    // and the game's home folders (~/.q3a, ~/.openarena) of whoever runs the tests stay unseen.
    qputenv("HOME", (desktopFolders.path() + QStringLiteral("/home")).toLocal8Bit());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
