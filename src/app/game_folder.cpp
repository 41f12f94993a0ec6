// The main window's game folder: found (or asked for) at start-up and restored after every
// operation that may have moved the current directory.

#include "app/launcher_dlg.h"

#include "launch/game_install.h"
#include "options/options_sheet.h"
#include "platform/paths.h"
#include "settings/launcher_settings.h"
#include "settings/settings_store.h"

namespace {
constexpr std::string_view kProgramWhat = "game program";
constexpr std::string_view kProgramMissingCaption = "Game Program Not Found";

bool isAbsolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}
} // namespace

std::string CLauncherDlg::GameProgram() const
{
    if (m_launch)
        return m_launch->gameProgram;
    std::string program = m_settings.Get(kGameExe);
    return program.empty() ? std::string(kGameExe.defaultValue) : program;
}

void CLauncherDlg::FindGameFolder()
{
    // Where a Linux installation of the game usually sits when nothing else is known.
    std::string path = m_settings.Get(kFirstGamePath);
    m_strGamePath = m_settings.Get(kGamePath, path);

    bool found = enterGameFolder(m_strGamePath);
    if (!found && offerAnotherProgram())
        found = enterGameFolder(m_strGamePath);
    if (!found)
        found = takeInstalledEngine();
    if (!found && !askForGameFolder()) {
        abandonRun();
        return;
    }
    // Remembered only once the game is there: a cancelled question keeps a good folder.
    m_settings.Set(kGamePath, m_strGamePath);

    m_strBaseDir = BaseFolderOf(".");
    if (m_strBaseDir.empty()) {
        messageBox("No base dir found (baseq3 or demoq3)", "No Base Dir", MessageIcon::Error);
        abandonRun();
    }
}

// The game's program named inside the folder, or an absolute one (an installed engine) with the
// folder holding the game's data. A folder that cannot be entered counts as one without the game.
bool CLauncherDlg::enterGameFolder(const std::string& folder)
{
    const std::string program = GameProgram();
    if (isAbsolute(program) && BaseFolderOf(folder).empty())
        return false;
    return ProgramProblem(kProgramWhat, ProgramPath(program, folder)).empty() &&
           platform::changeDirectory(folder);
}

// A program that is missing or cannot be run is named, with the chance to choose another, before
// the folder is questioned. Not for a bare name in a folder without the game's data: there the
// folder is what is wrong. True when another program was chosen.
bool CLauncherDlg::offerAnotherProgram()
{
    const std::string program = GameProgram();
    if (!isAbsolute(program) && BaseFolderOf(m_strGamePath).empty())
        return false;
    std::string problem = ProgramProblem(kProgramWhat, ProgramPath(program, m_strGamePath));
    if (problem.empty())
        return false;
    int answer = messageBox(problem + "\n\nChoose another program?", kProgramMissingCaption,
                            MessageIcon::Warning, MessageButtons::YesNo);
    return answer == IDYES && chooseGameProgram(m_strGamePath);
}

// Asks for the game's program, starting in the game folder, until one that can be run is chosen;
// it is stored as the options sheet stores it. False when the player cancels.
bool CLauncherDlg::chooseGameProgram(const std::string& folder)
{
    while (std::optional<ChosenFile> chosen =
               desktop().chooseFile(this, ProgramFileChoice("Select Game Program", folder))) {
        std::string problem = ProgramProblem(kProgramWhat, chosen->path);
        if (problem.empty()) {
            m_settings.Set(kGameExe, ProgramOption(chosen->path, folder));
            return true;
        }
        messageBox(problem, kProgramMissingCaption, MessageIcon::Warning);
    }
    return false;
}

// An engine the system's packages installed is offered before the player has to look for a
// folder; the first one taken becomes the game folder and the game's program.
bool CLauncherDlg::takeInstalledEngine()
{
    if (!m_findEngines)
        return false;
    for (const InstalledEngine& engine : m_findEngines()) {
        int answer =
            messageBox("Found " + engine.program + " in " + engine.dataFolder + ". Use it?",
                       "Installed Game Found", MessageIcon::Question, MessageButtons::YesNo);
        if (answer == IDYES && platform::changeDirectory(engine.dataFolder)) {
            m_strGamePath = engine.dataFolder;
            m_settings.Set(kGameExe, engine.program);
            return true;
        }
    }
    return false;
}

// The folder question, until a folder with the game is chosen; false when it is cancelled. A
// folder with the game's data but without its program asks for the program; cancelling that
// asks for a folder again.
bool CLauncherDlg::askForGameFolder()
{
    while (true) {
        // Opens where the game was last looked for: a remembered folder that only lost its
        // program is usually the one the player means.
        std::string start = platform::isDirectory(m_strGamePath) ? m_strGamePath : std::string();
        std::optional<std::string> chosen =
            desktop().chooseFolder(this, "Select Quake3:Arena Folder", start);
        if (!chosen)
            return false;
        m_strGamePath = *chosen;
        if (enterGameFolder(m_strGamePath))
            return true;
        if (BaseFolderOf(m_strGamePath).empty())
            messageBox("Quake3:Arena not found in " + m_strGamePath, "Quake3:Arena Not Found",
                       MessageIcon::Information);
        else if (chooseGameProgram(m_strGamePath) && enterGameFolder(m_strGamePath))
            return true;
    }
}
