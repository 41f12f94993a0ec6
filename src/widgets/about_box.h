#pragma once

#include "platform/dialog.h"
#include "widgets/hyperlink.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class SettingsStore;

// Template 134.
const DialogTemplate& aboutTemplate();

// What the about box's web and mail links show and open; an empty target leaves the link (and
// the line above it) out.
struct AboutLinks {
    std::string webLabel; // the line above the web link
    std::string webText;
    std::string webTarget;
    std::string mailText;
    std::string mailTarget;
};

// The links for a web site and a mail address a distributor gave: the web site shown without
// its scheme, the address written to with the launcher's name as subject. Without a web site
// the link opens the first of `readmes` that exists (none: no web link); without a mail
// address there is no mail link.
AboutLinks AboutLinksFor(std::string_view webUrl, std::string_view mailAddress,
                         const std::vector<std::string>& readmes);
// The links of this build: the web site and mail address it was configured with
// (KROVETH_WEB_URL, KROVETH_MAIL_ADDRESS), the README the launcher installs
// (share/doc/kroveth/README.md beside its bin folder) or, run from the build tree, the source's.
AboutLinks BuiltAboutLinks();

// The About dialog: the launcher's version, the credits, links to the web site (or the README)
// and the authors' mail address (m_links), and what a customisation file ("Kroveth.dat") adds: a
// credits text, a link and a line of text. "Plug-in Info" lists the installed plug-ins.
class CAboutBox : public Dialog {
public:
    // The descriptions of the installed plug-ins, asked for each time their list is opened.
    using PluginInfos = std::function<std::vector<std::string>()>;

    CAboutBox(Desktop& desktop, SettingsStore& settings, PluginInfos pluginInfos);
    ~CAboutBox() override;

    std::string m_strVersion; // "Kroveth v" and the version
    std::string m_strCredits; // built when the dialog opens
    std::string m_strCustomText = "custom text";
    // Its length fixes the width the custom link keeps: the link is fitted to this placeholder
    // when the dialog opens, before it takes the text from the customisation file.
    std::string m_strCustomLink = "custom link needs to be long";

    AboutLinks m_links = BuiltAboutLinks();
    CHyperLink m_webLink;
    CHyperLink m_emailLink;
    CHyperLink m_customLink;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void LayOutLinkRows();
    void OnPluginInfo();

    SettingsStore& m_settings;
    PluginInfos m_pluginInfos;
};
