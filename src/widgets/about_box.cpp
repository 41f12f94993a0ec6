#include "widgets/about_box.h"

#include "platform/ascii.h"
#include "platform/data_exchange.h"
#include "platform/qt_text.h"
#include "resources/ids.h"
#include "resources/version.h"
#include "settings/settings_store.h"
#include "widgets/installed_plugins_dlg.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

#include <filesystem>
#include <string_view>

namespace {

// The web site and mail address a distributor configured the build with; empty when none.
#ifndef KROVETH_WEB_URL
#define KROVETH_WEB_URL ""
#endif
#ifndef KROVETH_MAIL_ADDRESS
#define KROVETH_MAIL_ADDRESS ""
#endif
constexpr std::string_view kWebSite = KROVETH_WEB_URL;
constexpr std::string_view kMailAddress = KROVETH_MAIL_ADDRESS;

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

std::string_view withoutPrefix(std::string_view text, std::string_view prefix)
{
    if (text.size() >= prefix.size() &&
        platform::equalsNoCase(text.substr(0, prefix.size()), prefix))
        text.remove_prefix(prefix.size());
    return text;
}

} // namespace

AboutLinks AboutLinksFor(std::string_view webUrl, std::string_view mailAddress,
                         const std::vector<std::string>& readmes)
{
    AboutLinks links;
    if (!webUrl.empty()) {
        links.webLabel = "For the latest news and updates go to:";
        std::string_view shown = withoutPrefix(withoutPrefix(webUrl, "http://"), "https://");
        while (shown.size() > 1 && shown.back() == '/')
            shown.remove_suffix(1);
        links.webText = shown;
        links.webTarget = webUrl;
    } else {
        for (const std::string& readme : readmes) {
            std::error_code error;
            if (std::filesystem::is_regular_file(readme, error)) {
                links.webLabel = "For how to use Kroveth, read its:";
                links.webText = "README";
                links.webTarget = readme;
                break;
            }
        }
    }
    std::string_view address = withoutPrefix(mailAddress, "mailto:");
    if (!address.empty()) {
        links.mailText = address.substr(0, address.find('?'));
        links.mailTarget = "mailto:" + std::string(address);
        if (address.find('?') == std::string_view::npos)
            links.mailTarget += "?subject=Kroveth";
    }
    return links;
}

AboutLinks BuiltAboutLinks()
{
    std::vector<std::string> readmes;
#ifdef KROVETH_README_FROM_BINDIR
    readmes.push_back(fromQString(QCoreApplication::applicationDirPath()) + "/" +
                      KROVETH_README_FROM_BINDIR);
#endif
#ifdef KROVETH_SOURCE_README
    readmes.push_back(KROVETH_SOURCE_README);
#endif
    return AboutLinksFor(kWebSite, kMailAddress, readmes);
}

CAboutBox::CAboutBox(Desktop& desktop, SettingsStore& settings, PluginInfos pluginInfos)
    : Dialog(aboutTemplate(), desktop), m_strVersion("Kroveth v" + std::string(g_strVersion)),
      m_settings(settings), m_pluginInfos(std::move(pluginInfos))
{
    onClick(IDC_ABOUT_PLUGIN_INFO, [this] { OnPluginInfo(); });
}

CAboutBox::~CAboutBox()
{
    destroyWindow();
}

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
    control(IDC_ABOUT_WEB_LABEL).setText(m_links.webLabel);
    control(IDC_ABOUT_WEB).setText(m_links.webText);
    control(IDC_ABOUT_EMAIL).setText(m_links.mailText);
    m_webLink.attach(*this, IDC_ABOUT_WEB);
    m_emailLink.attach(*this, IDC_ABOUT_EMAIL);
    m_customLink.attach(*this, IDC_ABOUT_CUSTOM_LINK);
    // The edit field centres the credits line by line.
    auto* credits = static_cast<QPlainTextEdit*>(control(IDC_TEXT).widget());
    QTextOption centred = credits->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    credits->document()->setDefaultTextOption(centred);

    m_webLink.SetLinkTarget(m_links.webTarget);
    m_emailLink.SetLinkTarget(m_links.mailTarget);
    // Setting a target showed its link: a link to nowhere is left out with the line above it.
    for (int id : {IDC_ABOUT_WEB, IDC_ABOUT_WEB_LABEL})
        control(id).show(!m_links.webTarget.empty());
    for (int id : {IDC_ABOUT_EMAIL, IDC_ABOUT_EMAIL_LABEL})
        control(id).show(!m_links.mailTarget.empty());
    LayOutLinkRows();

    m_strCredits = creditsText(m_settings.Get(kAboutText));

    m_strCustomLink = m_settings.Get(kLinkText);
    m_customLink.SetLinkTarget(m_settings.Get(kLinkUrl));
    // Setting the target showed the link; without a text there is nothing to show.
    control(IDC_ABOUT_CUSTOM_LINK).show(!m_strCustomLink.empty());

    m_strCustomText = m_settings.Get(kCustomText);
    if (!m_strCustomText.empty())
        control(IDC_ABOUT_CUSTOM_TEXT).show(true);

    UpdateData(false);
    return true;
}

// A link row left out gives its room to the credits: the rows shown move down to the places
// nearest the buttons, so no gap is left between them.
void CAboutBox::LayOutLinkRows()
{
    const bool web = !m_links.webTarget.empty();
    const bool mail = !m_links.mailTarget.empty();
    const int row = dialogRect(0, 170, 1, 1).top() - dialogRect(0, 145, 1, 1).top();
    if (web && !mail)
        for (int id : {IDC_ABOUT_WEB_LABEL, IDC_ABOUT_WEB}) {
            QWidget* widget = control(id).widget();
            widget->move(widget->pos() + QPoint(0, row));
        }
    if (int leftOut = int(!web) + int(!mail)) {
        QWidget* credits = control(IDC_TEXT).widget();
        credits->resize(credits->width(), credits->height() + leftOut * row);
    }
}

void CAboutBox::OnPluginInfo()
{
    CInstalledPluginsDlg plugins(desktop(),
                                 m_pluginInfos ? m_pluginInfos() : std::vector<std::string>());
    plugins.runModal(this);
}
