// The main window's plug-ins: finding and approving them, their tabs, and the loops that hand
// each life-cycle event to every plug-in after the built-in tab.

#include "app/launcher_dlg.h"

#include <cstdio>

#include "kroveth_plugin.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "settings/settings_store.h"
#include "widgets/about_box.h"

#include <QMetaObject>
#include <QWidget>

PluginFailureReporter CLauncherDlg::pluginReporter()
{
    return [this](const std::string& name, const std::string& path) {
        ReportPluginFailure(name, path);
    };
}

std::vector<std::string> CLauncherDlg::PluginFiles()
{
    std::vector<std::string> mods;
    const auto& box = control<ComboBox>(IDC_GAME_DIR);
    for (int i = 0; i < box.count(); ++i)
        mods.push_back(box.itemText(i));
    return FindPluginFiles(mods, m_strBaseDir);
}

// A broken plug-in ends the run: the player is told which call failed, and the launcher closes
// without saving as soon as the operation under way has finished. The calls the operation still
// makes on broken plug-ins fail too, but only the first failure is shown: the rest would be a
// row of boxes for a window that is already closing. A reason (why the file did not load) is
// the box's second line.
void CLauncherDlg::ReportPluginFailure(const std::string& name, const std::string& path,
                                       const std::string& reason)
{
    if (m_bPluginFailed)
        return;
    std::string text = name + "() failed for " + path;
    if (!reason.empty())
        text += "\n" + reason;
    desktop().messageBox(nullptr, text, name + " Failed!", MessageIcon::Information,
                         MessageButtons::Ok);
    m_bPluginFailed = true;
    m_nExitCode = 1;
    QMetaObject::invokeMethod(
        window(), [this] { endDialog(IDCANCEL); }, Qt::QueuedConnection);
}

// A plug-in runs with the player's rights, and mod folders come from downloads: a file is
// loaded only once the player has allowed it, and asked about again when its content changes.
bool CLauncherDlg::pluginAllowed(const std::string& relativePath, const std::string& hash)
{
    if (hash.empty())
        return false; // unreadable: no bytes the player could have allowed
    PluginApprovals approvals(m_settings);
    switch (approvals.Lookup(relativePath, hash)) {
    case PluginApprovals::Decision::Allowed:
        return true;
    case PluginApprovals::Decision::Denied:
        return false;
    case PluginApprovals::Decision::Unknown:
        break;
    }
    bool allowed =
        messageBox(
            "Kroveth found a plug-in:\n\n" +
                platform::displayPath(platform::absolutePathOnDisk(relativePath)) +
                "\n\nA plug-in is a program: it runs with your rights and can do anything "
                "you can. Load it only if you trust where it came from.\n\nLoad this plug-in?",
            "Load Plug-in?", MessageIcon::Question, MessageButtons::YesNo) == IDYES;
    approvals.Remember(relativePath, hash, allowed);
    return allowed;
}

void CLauncherDlg::FindPlugins(const std::vector<std::string>& pluginFiles)
{
    std::vector<std::string> hashes; // of each file as the player allowed it: what is loaded
    for (const std::string& path : pluginFiles) {
        std::string why;
        std::string hash = PluginApprovals::Hash(path, &why);
        if (hash.empty()) {
            // A FIFO, a device, a file that cannot be read: never asked about, never loaded.
            std::fprintf(stderr, "kroveth: plug-in %s skipped: it %s\n",
                         platform::absolutePathOnDisk(path).c_str(),
                         why.empty() ? "cannot be read" : why.c_str());
            continue;
        }
        if (pluginAllowed(path, hash)) {
            m_plugins.emplace_back(path);
            hashes.push_back(hash);
        }
    }
    const PluginFailureReporter report = pluginReporter();
    KrovethRect area{m_rcPage.left(), m_rcPage.top(), m_rcPage.left() + m_rcPage.width(),
                     m_rcPage.top() + m_rcPage.height()};
    for (size_t i = 0; i < m_plugins.size(); ++i) {
        CPlugin& plugin = m_plugins[i];
        // Why a file did not load (the loader's "undefined symbol: ...") is kept by the time
        // Load reports it: it goes to standard error and into the box.
        const PluginFailureReporter loadReport = [this, &plugin](const std::string& name,
                                                                 const std::string& path) {
            std::fprintf(stderr, "kroveth: plug-in %s not loaded: %s\n",
                         platform::absolutePathOnDisk(path).c_str(),
                         plugin.LastLoadError().c_str());
            ReportPluginFailure(name, path, plugin.LastLoadError());
        };
        if (plugin.Load(loadReport, hashes[i]))
            plugin.MakeDlg(area, window(), report);
    }
}

void CLauncherDlg::SendModList()
{
    const PluginFailureReporter report = pluginReporter();
    const auto& box = control<ComboBox>(IDC_GAME_DIR);
    for (int i = 0; i < box.count(); ++i)
        for (CPlugin& plugin : m_plugins)
            plugin.ModListAdd(box.itemText(i), report);
}

std::vector<std::string> CLauncherDlg::PluginInfos()
{
    std::vector<std::string> infos;
    for (CPlugin& plugin : m_plugins)
        infos.push_back(plugin.GetPluginInfo());
    return infos;
}

// The about box lists the plug-ins' descriptions through its "Plug-in Info" button.
void CLauncherDlg::OnAbout()
{
    CAboutBox about(desktop(), m_settings, [this] { return PluginInfos(); });
    about.runModal(this);
}

void CLauncherDlg::loadPluginData(std::string_view file)
{
    const PluginFailureReporter report = pluginReporter();
    const std::string path = m_settings.filePath(file);
    for (CPlugin& plugin : m_plugins)
        plugin.DataLoad(path, report);
}

void CLauncherDlg::savePluginData(std::string_view file)
{
    const PluginFailureReporter report = pluginReporter();
    const std::string path = m_settings.filePath(file);
    for (CPlugin& plugin : m_plugins)
        plugin.DataSave(path, report);
}

bool CLauncherDlg::pluginTexts(std::string& t, bool beforeMap)
{
    const PluginFailureReporter report = pluginReporter();
    const int mode = GetServerMode();
    for (CPlugin& plugin : m_plugins) {
        std::string text;
        bool goOn = beforeMap ? plugin.GetCommandLineBeforeMap(text, m_strGameDir, mode, report)
                              : plugin.GetCommandLineAfterMap(text, m_strGameDir, mode, report);
        if (!goOn)
            return false;
        t += " " + text;
    }
    return true;
}

void CLauncherDlg::freePlugins()
{
    for (CPlugin& plugin : m_plugins)
        plugin.FreeModule();
}
