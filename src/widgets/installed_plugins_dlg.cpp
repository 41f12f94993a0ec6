#include "widgets/installed_plugins_dlg.h"

#include "platform/data_exchange.h"
#include "resources/ids.h"

CInstalledPluginsDlg::CInstalledPluginsDlg(Desktop& desktop, std::vector<std::string> infos)
    : Dialog(installedPluginsTemplate(), desktop), m_infos(std::move(infos))
{
}

void CInstalledPluginsDlg::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_TEXT, m_strText);
}

bool CInstalledPluginsDlg::OnInitDialog()
{
    m_strText.clear();
    for (const std::string& info : m_infos)
        m_strText += info + "\r\n\r\n";
    if (m_strText.empty())
        m_strText = "No plug-in's found";
    UpdateData(false);
    return true;
}
