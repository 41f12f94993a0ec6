#pragma once

#include "platform/dialog.h"

#include <string>
#include <vector>

// Template 135.
const DialogTemplate& installedPluginsTemplate();

// Lists the descriptions of the installed plug-ins, in tab order, each followed by an empty
// line; "No plug-in's found" when there are none. A plug-in without a description still has
// its empty line, so the list shows how many there are.
class CInstalledPluginsDlg : public Dialog {
public:
    CInstalledPluginsDlg(Desktop& desktop, std::vector<std::string> infos);

    std::string m_strText;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    std::vector<std::string> m_infos;
};
