// The main window's ways in and out besides its own buttons: server links from web pages, menu
// entries that start a set-up, and demos recorded of the games the player joins.

#include "app/launcher_dlg.h"

#include "content/game_layout.h"
#include "launch/demo_recording.h"
#include "launch/desktop_shortcut.h"
#include "launch/game_link.h"
#include "options/file_associations.h"
#include "platform/ascii.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "settings/settings_store.h"

#include <sys/stat.h>

namespace {

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A link as the messages show it: what came from a web page may be long or hold line ends.
std::string shownLink(std::string_view link)
{
    std::string shown;
    for (char c : link.substr(0, 200))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return link.size() > 200 ? shown + "..." : shown;
}

} // namespace

bool CLauncherDlg::JoinLinkedServer(const std::string& text, bool ask)
{
    GameLinkResult parsed = ParseGameLink(text);
    if (!parsed.link) {
        messageBox("Kroveth did not follow the link\n  " + shownLink(text) + "\n\n" + parsed.error +
                       "\n\nA server link reads quake3://connect/<host>[:<port>], "
                       "optionally followed by ?password=<password>. Nothing was started.",
                   "Link Refused", MessageIcon::Error);
        return false;
    }
    const GameLink& link = *parsed.link;
    GameSettings& tab = m_gameTab.m_values;
    m_gameTab.UpdateData(true);
    tab.serverMode = ClientChoice;
    tab.hostName = link.address;
    tab.usePort = false; // the port, when the link has one, is part of the address
    if (!link.password.empty()) {
        tab.usePassword = true;
        tab.password = link.password;
    }
    m_gameTab.UpdateData(false);
    m_gameTab.UpdateControlStates(false);
    if (!ask)
        return true;
    std::string question = "Join the server\n  " + link.address + "\nthat the link names?";
    if (!link.password.empty())
        question += "\n\nThe link's password is sent to it.";
    return messageBox(question, "Join Server", MessageIcon::Question, MessageButtons::YesNo) ==
           IDYES;
}

void CLauncherDlg::AddDemoRecording(std::string& afterMap, const std::string& program, int mode)
{
    if (mode != 0 || m_settings.Get(kRecordDemos) == 0 ||
        !EngineRecordsDemos(platform::absolutePathOnDisk(program)))
        return;
    afterMap += kAutoRecordDemoText;
    if (m_settings.Get(kRecordDemosTold) != 0)
        return;
    const GameLayout layout = gameLayout();
    const std::string mod = modFolder();
    const std::string game = mod.empty() ? EngineSpelling(m_strBaseDir) : mod;
    std::string folder = layout.homes.empty() ? platform::absolutePathOnDisk(game) + "/demos"
                                              : RecordedDemoFolder(layout.homes.front(), game);
    messageBox("The game records a demo of each match you join, into\n  " +
                   platform::displayPath(folder) +
                   "\nThe map menu's Demos list shows them; choose one there to play it back.\n\n"
                   "(\"Record Demos Of Games I Join\" on the options sheet turns this off.)",
               "Recording Demos", MessageIcon::Information);
    m_settings.Set(kRecordDemosTold, 1);
}

// The base folder's q3config.cfg in each home folder (where the engine writes it), then in the
// game folder; an export goes into the first home's base folder, which the engine execs from.
GameConfigPlaces CLauncherDlg::GameConfigs()
{
    const GameLayout layout = gameLayout();
    const std::string base = EngineSpelling(m_strBaseDir);
    GameConfigPlaces places;
    for (const std::string& home : layout.homes)
        places.configs.push_back(platform::resolvePath(home + "/" + base + "/q3config.cfg"));
    places.configs.push_back(platform::absolutePathOnDisk(base + "/q3config.cfg"));
    places.exportFolder = layout.homes.empty()
                              ? platform::absolutePathOnDisk(base)
                              : platform::resolvePath(layout.homes.front() + "/" + base);
    if (!layout.homes.empty() && !platform::isDirectory(places.exportFolder))
        platform::makeDirectories(places.exportFolder);
    return places;
}

void CLauncherDlg::MakeDesktopShortcut()
{
    const std::string launcher = platform::executablePath();
    if (launcher.empty()) {
        messageBox("Kroveth could not tell where its own program is, so a shortcut could not "
                   "name it.",
                   "No Desktop Shortcut", MessageIcon::Error);
        return;
    }
    std::string profile = m_strProfilePath;
    if (profile.empty() || !isRegularFile(platform::absolutePathOnDisk(profile))) {
        if (messageBox("A desktop shortcut starts a saved profile, and this set-up has none "
                       "yet.\n\nSave the set-up as a profile now?",
                       "Make Desktop Shortcut", MessageIcon::Question,
                       MessageButtons::YesNo) != IDYES)
            return;
        std::optional<std::string> saved = SaveProfileAs();
        if (!saved)
            return;
        profile = *saved;
    }
    profile = platform::absolutePathOnDisk(profile);

    FileChoice choice;
    choice.kind = FileChoice::Kind::Save;
    choice.title = "Save Desktop Shortcut As";
    choice.initialName = DesktopShortcutFileName(profile);
    choice.defaultExtension = "desktop";
    choice.filters = {{"Desktop Entry (*.desktop)", "*.desktop"}, {"All Files (*.*)", "*"}};
    choice.confirmOverwrite = true;
    // The applications menu reads the user's entries from here.
    const XdgFolders xdg = XdgFoldersFromEnvironment();
    if (!xdg.dataHome.empty()) {
        choice.initialFolder = xdg.dataHome + "/applications";
        platform::makeDirectories(choice.initialFolder);
    }
    std::optional<ChosenFile> chosen = desktop().chooseFile(this, choice);
    if (!chosen)
        return;
    std::string name = profile.substr(profile.rfind('/') + 1);
    if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    const std::string content = DesktopShortcutContent("Kroveth: " + name, launcher, profile);
    if (!WriteDesktopShortcut(chosen->path, content)) {
        messageBox("The shortcut could not be written to\n  " + chosen->path +
                       "\nPlease check that the folder exists and can be written.",
                   "No Desktop Shortcut", MessageIcon::Error);
        return;
    }
    messageBox("The shortcut \"Kroveth: " + name + "\" starts the game with the profile\n  " +
                   platform::displayPath(profile) + "\nIt was written to\n  " +
                   platform::displayPath(chosen->path),
               "Desktop Shortcut Made", MessageIcon::Information);
}
