#pragma once

#include "platform/dialog.h"
#include "widgets/menu_button.h"

#include <string>
#include <string_view>

class SettingsStore;

// The main window: the map or demo, the mod, the extra arguments, the three check boxes and
// the tab pages, shown for the whole run. It owns the launcher's shared state; every other
// window and operation works on its fields, which are read from the controls at the start of
// an operation and shown again after a change.
class CLauncherDlg : public Dialog {
public:
    CLauncherDlg(Desktop& desktop, SettingsStore& settings);

    void SetTitle();
    void SetUpToolTips();
    void ExitLauncher(bool save);
    void LoadSettings(std::string_view file);
    void SaveSettings(std::string_view file, bool full);
    void OnMapMenu();
    void OnCommandMenu();
    void AppendToExtraArgs(std::string_view text);
    void OnLaunchButton();
    void OnEditConfigButton();

    std::string m_strGamePath;
    std::string m_strExtraArgs;
    std::string m_strGameDir;
    std::string m_strMap;
    bool m_bSaveOnExit = false;
    bool m_bExitOnLaunch = false;
    bool m_bUseMapCycle = false;
    std::string m_strEditConfig;

    CArrowButton m_btnCmdMenu;
    CArrowButton m_btnMapMenu;
    CSplitButton m_btnLaunch;
    CSplitButton m_btnEditConfig;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    SettingsStore& m_settings;
};
