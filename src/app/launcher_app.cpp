#include "app/launcher_app.h"

#include "app/launcher_dlg.h"

CLauncherApp::CLauncherApp(Desktop& desktop, SettingsStore& settings)
    : m_desktop(desktop), m_settings(settings)
{
}

int CLauncherApp::run()
{
    CLauncherDlg dialog(m_desktop, m_settings);
    dialog.runModal();
    return 0;
}
