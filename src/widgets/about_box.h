#pragma once

#include "platform/dialog.h"
#include "widgets/hyperlink.h"

#include <functional>
#include <string>
#include <vector>

class SettingsStore;

// Template 134.
const DialogTemplate& aboutTemplate();

// The About dialog: the launcher's version, the credits, links to the web site and the
// authors' mail address, and what a customisation file ("Kroveth.dat") adds: a credits text, a
// link and a line of text. "Plug-in Info" lists the installed plug-ins.
class CAboutBox : public Dialog {
public:
    // The descriptions of the installed plug-ins, asked for each time their list is opened.
    using PluginInfos = std::function<std::vector<std::string>()>;

    CAboutBox(Desktop& desktop, SettingsStore& settings, PluginInfos pluginInfos);
    ~CAboutBox() override;

    std::string m_strVersion;   // "Kroveth v" and the version
    std::string m_strCredits;   // built when the dialog opens
    std::string m_strCustomText = "custom text";
    // Its length fixes the width the custom link keeps: the link is fitted to this placeholder
    // when the dialog opens, before it takes the text from the customisation file.
    std::string m_strCustomLink = "custom link needs to be long";

    CHyperLink m_webLink;
    CHyperLink m_emailLink;
    CHyperLink m_customLink;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void OnPluginInfo();

    SettingsStore& m_settings;
    PluginInfos m_pluginInfos;
};
