#include "app/launcher_app.h"
#include "platform/paths.h"
#include "platform/qt_desktop.h"
#include "resources/app_icon.h"
#include "settings/settings_store.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kroveth"));
    QApplication::setWindowIcon(applicationIcon());
    SettingsStore settings(platform::settingsDirectory(), platform::executableBaseName() + ".ini");
    QtDesktop desktop;
    return CLauncherApp(desktop, settings).run();
}
