#include "app/launcher_app.h"

#include "app/launcher_dlg.h"

#include <QCoreApplication>

CLauncherApp::CLauncherApp(Desktop& desktop, SettingsStore& settings, StartupArguments arguments,
                           std::string startFolder)
    : m_desktop(desktop), m_settings(settings), m_arguments(std::move(arguments)),
      m_startFolder(std::move(startFolder))
{
}

int CLauncherApp::run()
{
    CLauncherDlg dialog(m_desktop, m_settings, m_arguments, m_startFolder);
    m_dialog = &dialog;
    dialog.runModal();
    m_dialog = nullptr;
    return dialog.ExitCode();
}

void CLauncherApp::endSession()
{
    if (m_dialog)
        m_dialog->ExitOnSessionEnd();
    m_desktop.unattended = true;
    // Also the loops of a question or a dialog that was open.
    QCoreApplication::exit(0);
}
