#include "app/launcher_app.h"
#include "launch/startup_arguments.h"
#include "platform/first_paint.h"
#include "platform/paths.h"
#include "platform/qt_desktop.h"
#include "resources/app_icon.h"
#include "resources/version.h"
#include "settings/settings_store.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const kUsage =
    "Usage: kroveth [/load: <profile or settings file>] [/map: <map file>] [/go] [--servers]\n"
    "\n"
    "Starts the Kroveth launcher for Quake III-engine games.\n"
    "  /load: FILE   load a set-up (a .kvp profile) after the saved one\n"
    "  /map: FILE    put the map's name into the map box\n"
    "  /go           start the game at once with the set-up\n"
    "  --servers     open Find Servers, the server browser, with the window: it asks the\n"
    "                game's master servers (and those of the options MasterServer and\n"
    "                BrowserMasters) for their servers\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "  --quit-when-shown  close as soon as the window is painted, saving nothing\n"
    "                (for measuring the start-up)\n"
    "\n"
    "Settings live in $XDG_CONFIG_HOME/Kroveth (usually ~/.config/Kroveth).\n"
    "GameExe in section [Options] of KrovethPerm.ini there names the game's program:\n"
    "a file in the game folder (quake3.exe when unset, or ioquake3.x86_64 for example)\n"
    "or a full path such as /usr/lib/ioquake3/ioquake3 or /usr/games/openarena.\n"
    "ServerExe there names, in the same ways, the program a dedicated server is started\n"
    "with, such as /usr/lib/ioquake3/ioq3ded; unset, the game program's own server\n"
    "program is used when it has one, else the game program itself.\n";

int g_signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte into the pipe the event loop watches.
void onTerminationSignal(int)
{
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGHUP (a logout, a shutdown, kill) end the run the way closing the window does.
void watchTerminationSignals(CLauncherApp& app)
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&app] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        app.endSession();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before any window exists, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Kroveth %.*s\n", int(g_strVersion.size()), g_strVersion.data());
            return 0;
        }
    }
    std::string startFolder = platform::currentDirectory();
    std::vector<std::string> arguments;
    bool quitWhenShown = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-when-shown") == 0)
            quitWhenShown = true;
        else
            arguments.emplace_back(argv[i]);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kroveth"));
    QApplication::setWindowIcon(applicationIcon());
    SettingsStore settings(platform::settingsDirectory(), platform::executableBaseName() + ".ini");
    QtDesktop desktop;
    // Ends the run without the exit's save once the main window has been painted.
    if (quitWhenShown)
        application.installEventFilter(new QuitAfterFirstPaint(&application));
    CLauncherApp app(desktop, settings, StartupArguments(arguments), startFolder);
    watchTerminationSignals(app);
    // The desktop's session manager asks before a logout: the set-up is saved then.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&app](QSessionManager&) { app.endSession(); });
    return app.run();
}
