// The test program of the windows: runs headless, with one application object for all tests.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The leak check at exit reads every thread's dynamic TLS; with the Qt plug-ins this program
// loads, the sanitizer of GCC 12 on glibc 2.36 can read a stale TLS block there and crash
// instead of reporting ("Tracer caught signal 11"). The leak check itself still runs.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    // What the windows write for the desktop (file types, icons) goes here, not to the home,
    QTemporaryDir desktopFolders;
    // One screen of 1280 by 1000 pixels, the size the windows are tested to fit; the offscreen
    // platform's own is smaller than the main window.
    QString screens = desktopFolders.path() + QStringLiteral("/screens.json");
    QFile file(screens);
    if (file.open(QIODevice::WriteOnly))
        file.write(
            R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1000,)"
            R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + screens).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (desktopFolders.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", (desktopFolders.path() + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (desktopFolders.path() + QStringLiteral("/config")).toLocal8Bit());
    // and the game's home folders (~/.q3a, ~/.openarena) of whoever runs the tests stay unseen.
    qputenv("HOME", (desktopFolders.path() + QStringLiteral("/home")).toLocal8Bit());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
