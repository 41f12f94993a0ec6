// The server browser as the main window opens it: from the host name's menu, the main menu and
// the start-up switch --servers. A joined server goes into the host name box in client mode,
// and its mod into the Game Dir when the game folder has it.

#include "app/launcher_dlg.h"

#include "resources/ids.h"
#include "servers/find_servers_dlg.h"
#include "servers/server_browser.h"
#include "servers/udp_server_finder.h"
#include "settings/settings_store.h"

std::unique_ptr<servers::ServerFinder> CLauncherDlg::MakeServerFinder()
{
    return m_makeServerFinder ? m_makeServerFinder() : MakeUdpServerFinder();
}

void CLauncherDlg::FindServers()
{
    UpdateData(true);
    CFindServersDlg dlg(desktop(), m_settings, MakeServerFinder());
    const std::string masterServer = m_settings.Get(kMasterServer, std::string());
    dlg.m_masters =
        servers::BrowserMasterList(m_strBaseDir, masterServer, m_settings.Get(kBrowserMasters),
                                   m_settings.Get(kBrowserGameMaster) != 0);
    dlg.m_nProtocol = servers::BrowserProtocol(m_strBaseDir);
    dlg.m_strBaseDir = m_strBaseDir;
    dlg.m_strChosenMod = m_strGameDir;
    const auto& mods = control<ComboBox>(IDC_GAME_DIR);
    for (int i = 0; i < mods.count(); ++i)
        dlg.m_installedMods.push_back(mods.itemText(i));
    dlg.m_lastList = m_lastServers;
    int result = dlg.runModal(this);
    m_lastServers = std::move(dlg.m_lastList);
    if (result != IDOK || !dlg.m_joined)
        return;
    m_gameTab.JoinServer(dlg.m_joined->address);
    if (dlg.m_joined->gameDir) {
        m_strGameDir = *dlg.m_joined->gameDir;
        UpdateData(false);
    }
}
