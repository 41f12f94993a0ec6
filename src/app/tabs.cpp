// The main window's tab pages: the built-in "&General" tab (the plug-ins' pages join it later)
// and the loops that hand each life-cycle event to every page.

#include "app/launcher_dlg.h"

#include "resources/ids.h"

void CLauncherDlg::SetUpTabs()
{
    m_rcPage = control(IDC_PAGE_AREA).widget()->geometry();
    m_gameTab.create(this);
    placePage(m_gameTab, m_rcPage.topLeft(), IDC_TABS);
    control<TabControl>(IDC_TABS).insertItem(0, "&General");
}

void CLauncherDlg::SelectTab()
{
    UpdateData(true);
    int selected = control<TabControl>(IDC_TABS).currentIndex();
    if (selected == m_nCurTab)
        return;
    if (selected == 0)
        m_gameTab.window()->show();
    m_nCurTab = selected;
}

void CLauncherDlg::LoadAllData(std::string_view file) { m_gameTab.DataLoad(file); }

void CLauncherDlg::SaveAllData(std::string_view file) { m_gameTab.DataSave(file); }

bool CLauncherDlg::StartAll()
{
    m_gameTab.StartGame();
    return true;
}
