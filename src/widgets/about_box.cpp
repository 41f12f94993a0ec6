#include "widgets/about_box.h"

#include "platform/data_exchange.h"
#include "resources/ids.h"
#include "resources/version.h"
#include "settings/settings_store.h"
#include "widgets/installed_plugins_dlg.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

#include <string_view>

namespace {

constexpr std::string_view kWebSite = "https://kroveth.example.org/";
constexpr std::string_view kMailAddress = "mailto:kroveth@example.org?subject=Kroveth";

// The customisation file a distributor of the launcher ships beside it.
constexpr std::string_view kCustomisationFile = "Kroveth.dat";
constexpr std::string_view kCustomisationSection = "Settings";

constexpr std::string_view kProgrammers[] = {"The Kroveth developers"};
constexpr std::string_view kTesters[] = {"Everyone who tried the early builds"};

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Every line ends in CR LF; the extra text's ";" are its line breaks, and an empty line
// follows it.
std::string creditsText(std::string aboutText)
{
    std::string credits = "PROGRAMING & DESIGN\r\n";
    for (std::string_view name : kProgrammers)
        credits.append(name).append("\r\n");
    credits += "\r\n";
    if (!aboutText.empty()) {
        replaceAll(aboutText, ";", "\r\n");
        credits += aboutText + "\r\n\r\n";
    }
    credits += "KROVETH BETA TESTING\r\n";
    for (std::string_view name : kTesters)
        credits.append(name).append("\r\n");
    return credits;
}

} // namespace

CAboutBox::CAboutBox(Desktop& desktop, SettingsStore& settings, PluginInfos pluginInfos)
    : Dialog(aboutTemplate(), desktop),
      m_strVersion("Kroveth v" + std::string(g_strVersion)),
      m_settings(settings),
      m_pluginInfos(std::move(pluginInfos))
{
    onClick(IDC_ABOUT_PLUGIN_INFO, [this] { OnPluginInfo(); });
}

CAboutBox::~CAboutBox() { destroyWindow(); }

void CAboutBox::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_ABOUT_VERSION, m_strVersion);
    dx.text(IDC_TEXT, m_strCredits);
    dx.text(IDC_ABOUT_CUSTOM_TEXT, m_strCustomText);
    dx.text(IDC_ABOUT_CUSTOM_LINK, m_strCustomLink);
}

bool CAboutBox::OnInitDialog()
{
    // The controls show the fields already: the links take their texts from them, the custom
    // link its long placeholder.
    m_webLink.attach(*this, IDC_ABOUT_WEB);
    m_emailLink.attach(*this, IDC_ABOUT_EMAIL);
    m_customLink.attach(*this, IDC_ABOUT_CUSTOM_LINK);
    // The edit field centres the credits line by line.
    auto* credits = static_cast<QPlainTextEdit*>(control(IDC_TEXT).widget());
    QTextOption centred = credits->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    credits->document()->setDefaultTextOption(centred);

    m_webLink.SetLinkTarget(kWebSite);
    m_emailLink.SetLinkTarget(kMailAddress);

    auto read = [this](std::string_view key) {
        return m_settings.ReadSetting(key, "", kCustomisationSection, kCustomisationFile);
    };
    m_strCredits = creditsText(read("AboutText"));

    m_strCustomLink = read("LinkText");
    m_customLink.SetLinkTarget(read("LinkURL"));
    // Setting the target showed the link; without a text there is nothing to show.
    control(IDC_ABOUT_CUSTOM_LINK).show(!m_strCustomLink.empty());

    m_strCustomText = read("CustomText");
    if (!m_strCustomText.empty())
        control(IDC_ABOUT_CUSTOM_TEXT).show(true);

    UpdateData(false);
    return true;
}

void CAboutBox::OnPluginInfo()
{
    CInstalledPluginsDlg plugins(desktop(),
                                 m_pluginInfos ? m_pluginInfos() : std::vector<std::string>());
    plugins.runModal(this);
}
