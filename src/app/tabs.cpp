// The main window's tab pages: the built-in "&General" tab and one per plug-in, and the loops
// that hand each life-cycle event to the built-in tab and then to every plug-in.

#include "app/launcher_dlg.h"

#include "platform/paths.h"
#include "resources/ids.h"
#include "settings/settings_store.h"

void CLauncherDlg::SetUpTabs(const std::vector<std::string>& pluginFiles)
{
    m_rcPage = control(IDC_PAGE_AREA).widget()->geometry();
    m_gameTab.create(this);
    placePage(m_gameTab, m_rcPage.topLeft(), IDC_TABS);
    auto& tabs = control<TabControl>(IDC_TABS);
    // N: G belongs to the Game Dir box.
    tabs.insertItem(0, "Ge&neral");
    FindPlugins(pluginFiles);
    const PluginFailureReporter report = pluginReporter();
    SortPlugins(m_plugins, m_settings.Get(kTabSortOrder),
                [&report](CPlugin& plugin) { return plugin.GetPluginCaption(report); });
    for (size_t i = 0; i < m_plugins.size(); ++i)
        tabs.insertItem(int(i) + 1, m_plugins[i].GetPluginCaption(report));
    SendModList();
}

// The new page is shown before the old one is hidden.
void CLauncherDlg::SelectTab()
{
    UpdateData(true);
    int selected = control<TabControl>(IDC_TABS).currentIndex();
    if (selected == m_nCurTab || selected < 0)
        return;
    const PluginFailureReporter report = pluginReporter();
    auto plugin = [this](int tab) -> CPlugin& { return m_plugins.at(size_t(tab) - 1); };
    if (selected == 0) {
        m_gameTab.window()->show();
        plugin(m_nCurTab).ShowDlg(false, report);
    } else {
        plugin(selected).ShowDlg(true, report);
        if (m_nCurTab != 0)
            plugin(m_nCurTab).ShowDlg(false, report);
        else
            m_gameTab.window()->hide();
    }
    m_nCurTab = selected;
}

void CLauncherDlg::LoadAllData(std::string_view file)
{
    {
        platform::ListingScope oneReadingEach;
        m_gameTab.DataLoad(file);
    }
    loadPluginData(file);
}

void CLauncherDlg::SaveAllData(std::string_view file)
{
    m_gameTab.DataSave(file);
    savePluginData(file);
}

bool CLauncherDlg::StartAll()
{
    m_gameTab.StartGame();
    const PluginFailureReporter report = pluginReporter();
    for (CPlugin& plugin : m_plugins)
        if (!plugin.StartGame(report))
            return false;
    return true;
}
