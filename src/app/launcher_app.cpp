#include "app/launcher_app.h"

#include "app/launcher_dlg.h"

CLauncherApp::CLauncherApp(Desktop& desktop, SettingsStore& settings, StartupArguments arguments,
                           std::string startFolder)
    : m_desktop(desktop), m_settings(settings), m_arguments(std::move(arguments)),
      m_startFolder(std::move(startFolder))
{
}

int CLauncherApp::run()
{
    CLauncherDlg dialog(m_desktop, m_settings, m_arguments, m_startFolder);
    dialog.runModal();
    return dialog.ExitCode();
}
