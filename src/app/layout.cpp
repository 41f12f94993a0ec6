// The main window's view of where the game keeps its data: the game folder and the engine's
// home folders.

#include "app/launcher_dlg.h"

#include "platform/paths.h"
#include "settings/settings_store.h"

#include <cstdlib>

GameLayout CLauncherDlg::gameLayout() const
{
    GameLayout layout{platform::currentDirectory(), m_strBaseDir, {}};
    const std::string option = m_settings.GetOptionString("HomePath", "");
    layout.homes = HomeFolders(option, m_strBaseDir, std::getenv("HOME"), std::getenv("XDG_DATA_HOME"),
                               std::getenv("XDG_CONFIG_HOME"));
    // A game that has no home folder yet gets the usual one once something must be written.
    if (layout.homes.empty()) {
        std::string fallback = DefaultHomeFolder(option, m_strBaseDir, std::getenv("HOME"));
        if (!fallback.empty())
            layout.homes.push_back(fallback);
    }
    return layout;
}
