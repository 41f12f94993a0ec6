// The main window's view of where the game keeps its data: the game folder and the engine's
// home folders.

#include "app/launcher_dlg.h"

#include "platform/ascii.h"
#include "platform/paths.h"
#include "settings/settings_store.h"

#include <cstdlib>
#include <sys/stat.h>

std::string CLauncherDlg::homePathOption() const
{
    return m_launch ? m_launch->homePath : m_settings.Get(kHomePath);
}

GameLayout CLauncherDlg::gameLayout() const
{
    return m_launch ? m_launch->layout : layoutWith(m_settings.Get(kHomePath));
}

GameLayout CLauncherDlg::layoutWith(const std::string& option) const
{
    GameLayout layout{platform::currentDirectory(), m_strBaseDir, {}};
    layout.homes = HomeFolders(option, m_strBaseDir, std::getenv("HOME"),
                               std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CONFIG_HOME"));
    // A game that has no home folder yet gets the usual one once something must be written.
    if (layout.homes.empty()) {
        std::string fallback = DefaultHomeFolder(option, m_strBaseDir, std::getenv("HOME"));
        if (!fallback.empty())
            layout.homes.push_back(fallback);
    }
    return layout;
}

std::optional<std::string> CLauncherDlg::ScriptPath(std::string_view fileName, bool ask)
{
    ScriptPlace place = PlaceScript(gameLayout(), modFolder(), fileName);
    if (place.folder.empty())
        return std::string();
    if (ask && !place.winningCopies.empty()) {
        std::string copies;
        for (const std::string& copy : place.winningCopies)
            copies += "  " + copy + "\n";
        if (messageBox("The game would run an older \"" + std::string(fileName) +
                           "\" instead of the one "
                           "Kroveth writes now into\n  " +
                           place.folder +
                           "\nbecause it finds this "
                           "copy first:\n" +
                           copies +
                           "\nRemove or rename it to have your settings "
                           "take effect. Continue anyway?",
                       "Older Script Found", MessageIcon::Warning, MessageButtons::YesNo) != IDYES)
            return std::nullopt;
    }
    // A home folder the engine has not made yet is made now, where it will look.
    if (!platform::isDirectory(place.folder) && !platform::makeDirectories(place.folder))
        return std::string();
    return place.folder + "/" + std::string(fileName);
}

std::string CLauncherDlg::NewConfigFolder(const std::string& mod)
{
    const GameLayout layout = gameLayout();
    const std::string name = mod.empty() ? platform::lowerCopy(m_strBaseDir) : mod;
    const std::string inGame = platform::absolutePathOnDisk(name);
    // A mod that only a home holds gets its configs there, where the engine reads that mod.
    if (!mod.empty() && !platform::isDirectory(inGame))
        for (const std::string& home : layout.homes) {
            std::string inHome = platform::resolvePath(home + "/" + name);
            if (platform::isDirectory(inHome) && CanWriteInto(inHome))
                return inHome;
        }
    if (CanWriteInto(inGame) || layout.homes.empty())
        return inGame;
    std::string home = platform::resolvePath(layout.homes.front() + "/" + name);
    platform::makeDirectories(home);
    return home;
}
