// The main window's game folder: found (or asked for) at start-up and restored after every
// operation that may have moved the current directory.

#include "app/launcher_dlg.h"

#include "content/path_helpers.h"
#include "platform/paths.h"
#include "settings/launcher_settings.h"
#include "settings/settings_store.h"

namespace {
// Where a Linux installation of the game usually sits when nothing else is known.
constexpr std::string_view kDefaultGamePath = "/usr/local/games/quake3/";
constexpr std::string_view kGamePathKey = "Q3Path";
constexpr std::string_view kGameProgramKey = "GameExe";
constexpr std::string_view kDefaultGameProgram = "quake3.exe";

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }
} // namespace

std::string CLauncherDlg::GameProgram() const
{
    std::string program = m_settings.GetOptionString(kGameProgramKey, kDefaultGameProgram);
    return program.empty() ? std::string(kDefaultGameProgram) : program;
}

void CLauncherDlg::FindGameFolder()
{
    std::string path = m_settings.ReadSetting(kGamePathKey, kDefaultGamePath, kSettingsSection, "");
    m_strGamePath = m_settings.GetOptionString(kGamePathKey, path);
    const std::string program = GameProgram();
    auto holdsGame = [&program](const std::string& folder) {
        return FileExists(isAbsolute(program) ? program : folder + "/" + program);
    };

    // A folder that cannot be entered counts as one without the game.
    bool found = platform::changeDirectory(m_strGamePath) && FileExists(program);
    // An engine the system's packages installed is offered before the player has to look for
    // a folder; the first one taken becomes the game folder and the game's program.
    if (!found && m_findEngines) {
        for (const InstalledEngine& engine : m_findEngines()) {
            int answer = messageBox("Found " + engine.program + " in " + engine.dataFolder +
                                        ". Use it?",
                                    "Installed Game Found", MessageIcon::Question,
                                    MessageButtons::YesNo);
            if (answer == IDYES && platform::changeDirectory(engine.dataFolder)) {
                m_strGamePath = engine.dataFolder;
                m_settings.SetOptionString(kGameProgramKey, engine.program);
                found = true;
                break;
            }
        }
    }
    while (!found) {
        // Opens where the game was last looked for: a remembered folder that only lost its
        // program is usually the one the player means.
        std::string start = platform::isDirectory(m_strGamePath) ? m_strGamePath : std::string();
        std::optional<std::string> chosen =
            desktop().chooseFolder(this, "Select Quake3:Arena Folder", start);
        if (!chosen) {
            abandonRun();
            return;
        }
        m_strGamePath = *chosen;
        found = holdsGame(m_strGamePath) && platform::changeDirectory(m_strGamePath);
        if (!found)
            messageBox("Quake3:Arena not found in " + m_strGamePath, "Quake3:Arena Not Found",
                       MessageIcon::Information);
    }
    // Remembered only once the game is there: a cancelled question keeps a good folder.
    m_settings.SetOptionString(kGamePathKey, m_strGamePath);

    if (FileExists("baseq3")) {
        m_strBaseDir = "BASEQ3";
    } else if (FileExists("demoq3")) {
        m_strBaseDir = "DEMOQ3";
    } else if (FileExists("baseoa")) {
        m_strBaseDir = "BASEOA"; // OpenArena
    } else {
        messageBox("No base dir found (baseq3 or demoq3)", "No Base Dir", MessageIcon::Error);
        abandonRun();
    }
}
