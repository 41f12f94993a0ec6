// The main window's launch: the command line, the game start, the command-line view and the
// batch file.

#include "app/launcher_dlg.h"

#include "content/file_operations.h"
#include "content/game_layout.h"
#include "content/path_helpers.h"
#include "launch/batch_file.h"
#include "launch/command_line_dlg.h"
#include "launch/command_line_text.h"
#include "launch/engine_programs.h"
#include "launch/game_arguments.h"
#include "launch/launch_command.h"
#include "platform/ascii.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "resources/version.h"
#include "settings/combo_history.h"
#include "settings/launcher_settings.h"
#include "settings/settings_store.h"
#include "widgets/problem_dlg.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kGameMissingText =
    "Can't Start Quake3\r\n'Quake3.exe' isn't in the current directory.\r\nThis is probably "
    "caused by one of your plugins changing directory for some reason.\r\nIf you know which "
    "plugin is doing it, you should send the author an email to let them know.\r\nThe current "
    "Directory is '";

bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           platform::equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace

void CLauncherDlg::OnLaunch()
{
    // One reading of each folder serves every step of the launch (the homes, the script's
    // place, the map's spelling); a question, a plug-in's call or a file written drops them.
    platform::ListingScope oneReadingEach;
    SettingsStore::ReadingScope settingsReadOnce(m_settings);
    std::string commandLine;
    if (!m_btnLaunch.arrowPressed()) {
        if (BuildCommandLine(commandLine))
            LaunchGame(commandLine);
        return;
    }
    Menu menu = LoadPopupMenu(IDR_LAUNCH_MENU);
    menu.enable(ID_SHOW_GAME_LOG, !m_game.log.empty());
    menu.enable(ID_STOP_GAME, GameRunning());
    menu.enable(ID_SERVER_CONSOLE, GameRunning() && m_game.console.has_value());
    switch (m_btnLaunch.TrackMenu(menu, false)) {
    case ID_SHOW_GAME_LOG:
        ShowGameLog();
        break;
    case ID_STOP_GAME:
        StopGame();
        break;
    case ID_SERVER_CONSOLE:
        OpenServerConsole();
        break;
    case ID_VIEW_COMMAND_LINE:
        if (BuildCommandLine(commandLine))
            ShowCommandLine(commandLine);
        break;
    case ID_MAKE_BATCH_FILE:
        if (BuildCommandLine(commandLine))
            MakeBatchFile(commandLine);
        break;
    case ID_MAKE_DESKTOP_SHORTCUT:
        MakeDesktopShortcut();
        break;
    default:
        break;
    }
}

int CLauncherDlg::GetServerMode()
{
    return m_gameTab.GetServerMode();
}

// The mod and map names go between double quotes; one that would end them must not reach
// the game, wherever it came from (typed, a settings or profile file, the command line). So do
// the game folder and the home folder, which the engine may be told.
bool CLauncherDlg::checkQuotedValues()
{
    struct Field {
        std::string value;
        const char* name;
    };
    for (const Field& field :
         {Field{m_strGameDir, "the Game Dir name"}, Field{m_strMap, "the map or demo name"},
          Field{platform::currentDirectory(), "the game folder's path"},
          Field{homePathOption(), "the home folder (option HomePath)"}}) {
        if (FitsBetweenQuotes(field.value))
            continue;
        messageBox(UnquotableValueMessage(field.name), kUnquotableValueCaption, MessageIcon::Error);
        return false;
    }
    return true;
}

// A server puts its map and mod into the info it sends, where the engine drops a value holding
// ";" or "\\".
bool CLauncherDlg::checkServerInfoValues()
{
    struct Field {
        const std::string& value;
        const char* name;
        int control;
    };
    for (const Field& field : {Field{m_strGameDir, "the Game Dir name", IDC_GAME_DIR},
                               Field{m_strMap, "the map name", IDC_MAP}}) {
        if (FitsServerInfo(field.value) || (field.control == IDC_MAP && IsDemoName(field.value)))
            continue;
        messageBox(ServerInfoValueMessage(field.name), kUnquotableValueCaption, MessageIcon::Error);
        control(field.control).setFocus();
        return false;
    }
    return true;
}

// The game opens folders and loose files only in their exact spelling on a file system that
// tells case apart, so a mod or a loose map named in another case goes in the spelling on disk.
// Where the maps folder lies in several spellings ("Maps" beside "maps"), the copy in the
// engine's spelling of the folders wins.
std::string CLauncherDlg::spellingOnDisk(const std::string& gameDir, const std::string& map) const
{
    return SpellingOnDisk(gameLayout().homes, m_strBaseDir, gameDir, map);
}

bool CLauncherDlg::BuildCommandLine(std::string& out)
{
    UpdateData(true);
    std::string homePath = m_settings.Get(kHomePath);
    std::string gameProgram = GameProgram();
    m_launch = LaunchOptions{homePath, gameProgram, layoutWith(homePath, gameProgram)};
    struct EndOfLaunch {
        std::optional<LaunchOptions>& launch;
        ~EndOfLaunch() { launch.reset(); }
    } end{m_launch};
    return buildCommandLine(out);
}

bool CLauncherDlg::buildCommandLine(std::string& out)
{
    m_strLaunchProgram.clear();
    m_launchConsole.reset();
    if (!checkQuotedValues())
        return false;
    std::string gameDir = m_strGameDir;
    if (!gameDir.empty() && platform::isDirectory(gameDir))
        gameDir = platform::resolvePath(gameDir);
    LaunchCommand command;
    command.mod = gameDir;
    if (!AddBeforeMapText(command.beforeMap))
        return false;
    const int mode = GetServerMode();
    if (mode != 0 && !checkServerInfoValues())
        return false;
    std::optional<ProgramChoice> program = chooseProgram(mode);
    if (!program)
        return false;
    CycleScript cycle =
        mode != 0 && m_bUseMapCycle ? WriteMapCycleScript() : CycleScript::NotWritten;
    if (cycle == CycleScript::Written) {
        command.mapPart = kMapCycleCommand;
    } else if (cycle == CycleScript::Stopped) {
        return false;
    } else if (mode != 0) {
        if (m_strMap.empty()) {
            if (messageBox("No map selected, continue?", "No Map", MessageIcon::Question,
                           MessageButtons::YesNo) != IDYES)
                return false;
        } else {
            const GameSettings& tab = m_gameTab.m_values;
            command.mapPart = MapPart(spellingOnDisk(gameDir, MapCommandName(m_strMap)),
                                      {tab.cheats, tab.gameType == SinglePlayer});
        }
    }
    if (!AddAfterMapText(command.afterMap))
        return false;
    AddDemoRecording(command.afterMap, program->program, mode);
    command.extraArgs = m_strExtraArgs;
    enginePart(command, *program, mode);
    // What the player typed and what the plug-ins add win over the tab's script on the real
    // engine, which applies every "+set" before it runs "+exec".
    m_gameTab.LeaveOutOfScript(
        CvarsSetBy(command.beforeMap + " " + command.afterMap + " " + m_strExtraArgs));
    out += AssembleCommandLine(command);
    m_strLaunchProgram = program->program;
    const GameSettings& tab = m_gameTab.m_values;
    if (mode != 0 && !tab.rconPassword.empty()) {
        // The server listens on every address of this computer; the loopback reaches it.
        int port = tab.usePort && tab.port > 0 ? tab.port : 27960;
        m_launchConsole = ConsoleTarget{"127.0.0.1:" + std::to_string(port),
                                        tab.rconPassword,
                                        {},
                                        tab.gameType == SinglePlayer};
    }
    return true;
}

// The settings the engine must have before it runs anything: where the game is, which home
// folder, whether it is a dedicated server and on which port.
void CLauncherDlg::enginePart(LaunchCommand& command, const ProgramChoice& program, int mode)
{
    const std::string gameFolder = platform::currentDirectory();
    if (!ProgramReadsGameFolder(platform::absolutePathOnDisk(program.program), gameFolder))
        // A Flatpak app sees its own files at /app.
        command.basePath = PathInSandbox(SandboxOf(program.program), gameFolder);
    command.homePath = homePathOption();
    const GameSettings& tab = m_gameTab.m_values;
    if (program.dedicated)
        command.dedicated = tab.publicServer ? 2 : 1;
    if (mode != 0 && tab.usePort)
        command.netPort = tab.port;
}

// The program a launch starts. A dedicated server of a client program that cannot be one runs
// on that engine's server program; when there is none, the player is asked before anything
// starts.
std::optional<CLauncherDlg::ProgramChoice> CLauncherDlg::chooseProgram(int mode)
{
    const std::string game = GameProgram();
    if (mode != 2)
        return ProgramChoice{game, false};
    std::string server = m_settings.Get(kServerExe);
    if (!server.empty())
        return ProgramChoice{server, true};
    const std::string client = platform::absolutePathOnDisk(game);
    const std::string serverName = ServerProgramName(client.substr(client.rfind('/') + 1));
    if (serverName.empty())
        return ProgramChoice{game, true}; // such as quake3.exe, which hosts one itself
    server = FindServerProgram(client,
                               m_programFolders ? m_programFolders() : std::vector<std::string>{});
    if (!server.empty())
        return ProgramChoice{server, true};
    std::string question =
        game + " cannot host a dedicated server, and its server program (" + serverName +
        ") was not found beside it, on PATH, in /usr/games or in /usr/lib/ioquake3.\n\n"
        "Name the server program on the options sheet (right-click the window, "
        "Options), or start a listen server, which you play on yourself.\n\n"
        "Start a listen server instead?";
    if (messageBox(question, "No Server Program", MessageIcon::Question, MessageButtons::YesNo) !=
        IDYES)
        return std::nullopt;
    return ProgramChoice{game, false};
}

bool CLauncherDlg::AddBeforeMapText(std::string& s)
{
    std::string fragments; // the game-settings tab's text, then each plug-in's
    if (!m_gameTab.GetCommandLineBeforeMap(fragments, m_strGameDir) ||
        !pluginTexts(fragments, true))
        return false;
    s += CollapseDoubleSpaces(fragments + " ");
    return true;
}

bool CLauncherDlg::AddAfterMapText(std::string& s)
{
    std::string fragments; // the game-settings tab's text, then each plug-in's
    if (!m_gameTab.GetCommandLineAfterMap(fragments, m_strGameDir) ||
        !pluginTexts(fragments, false))
        return false;
    s += CollapseDoubleSpaces(fragments + " ");
    return true;
}

GameStart CLauncherDlg::gameStart(const std::string& program,
                                  const std::vector<std::string>& arguments)
{
    GameStartInput input;
    input.program = program;
    input.arguments = arguments;
    input.gameFolder = platform::currentDirectory();
    input.launchThrough = m_settings.Get(kLaunchThrough);
    input.environment = m_settings.Get(kLaunchEnvironment);
    input.searchFolders = m_programFolders ? m_programFolders() : std::vector<std::string>{};
    input.insideFlatpak = RunsInsideFlatpak(m_flatpakInfoFile);
    input.home = std::getenv("HOME");
    return PlanGameStart(input);
}

void CLauncherDlg::LaunchGame(const std::string& commandLine)
{
    UpdateData(true);
    std::string program = m_strLaunchProgram.empty() ? GameProgram() : m_strLaunchProgram;
    // A wrapper that is not there is named before anything starts.
    GameStart start = gameStart(platform::absolutePathOnDisk(program), GameArguments(commandLine));
    if (!start.error.empty()) {
        messageBox(start.error, "Can't Start Quake3", MessageIcon::Error);
        return;
    }
    if (!StartAll())
        return;
    AddComboHistory(m_strExtraArgs, control<ComboBox>(IDC_EXTRA_ARGS), kHistoryLimit);
    if (!FileExists(program)) {
        CProblemDlg problem(desktop());
        problem.m_strText = kGameMissingText + platform::currentDirectory().substr(0, 260) + "'";
        problem.runModal(this);
        return;
    }
    std::string warning = EngineLimitWarning(CheckEngineLimits(commandLine));
    if (!warning.empty() && messageBox(warning + "\n\nLaunch anyway?", "Command Line Too Long",
                                       MessageIcon::Warning, MessageButtons::YesNo) != IDYES)
        return;

    if (!start.grantedFolder.empty() && !m_bGrantNoticeShown) {
        m_bGrantNoticeShown = true;
        messageBox(GrantedFolderNotice(SandboxOf(program).appId, start.grantedFolder),
                   "Folder Shared With the Game", MessageIcon::Information);
    }

    platform::ProcessSpec spec;
    spec.program = start.program;
    spec.arguments = start.arguments;
    for (const EnvironmentChange& change : start.environment)
        spec.environment.emplace_back(change.name, change.value);
    spec.workingFolder = platform::currentDirectory();
    // Its output goes into a log of its own, and the window follows it while it runs.
    spec.outputFile = newGameLog();
    spec.keepAsChild = !m_bExitOnLaunch;
    platform::StartResult started = desktop().startProcess(spec);
    pruneGameLogsSoon(spec.outputFile);
    UpdateData(false);
    if (!started.started) {
        messageBox("The game could not be started.\n\n" + spec.program + ": " + started.error,
                   "Can't Start Quake3", MessageIcon::Error);
        return;
    }
    if (started.processId > 0) {
        trackGame(started.processId, platform::absolutePathOnDisk(program), spec.outputFile);
        m_game.console = m_launchConsole;
    }
    if (m_bExitOnLaunch)
        ExitLauncher(true);
}

void CLauncherDlg::ShowCommandLine(const std::string& commandLine)
{
    CCommandLineDlg view(desktop());
    view.m_strCommandLine = commandLine;
    std::string program = platform::absolutePathOnDisk(
        m_strLaunchProgram.empty() ? GameProgram() : m_strLaunchProgram);
    GameStart start = gameStart(program, GameArguments(commandLine));
    if (!start.error.empty())
        view.m_strRunsAs = start.error.substr(0, start.error.find('\n'));
    else if (!StartsGameAsItIs(start, program, GameArguments(commandLine)))
        view.m_strRunsAs = GameStartShellLine(start, false);
    if (view.runModal(this) == IDOK)
        LaunchGame(view.m_strCommandLine);
}

void CLauncherDlg::MakeBatchFile(const std::string& commandLine)
{
    FileChoice choice;
    choice.kind = FileChoice::Kind::Save;
    // A shell script first: it runs here; the batch file stays for a Windows installation.
    choice.title = "Save Batch File As";
    choice.initialName = "Kroveth.sh";
    choice.defaultExtension = "sh";
    choice.filters = {
        {"Shell Script (*.sh)", "*.sh"}, {"Batch File (*.bat)", "*.bat"}, {"All Files (*.*)", "*"}};
    choice.confirmOverwrite = true;
    choice.initialFolder = chooserFolder(kLastFolderExports);
    std::optional<ChosenFile> chosen = desktop().chooseFile(this, choice);
    if (!chosen)
        return;
    rememberChooserFolder(kLastFolderExports, chosen->path);
    bool batchFile = chosen->filter == 1 || endsWithNoCase(chosen->path, ".bat");
    bool shellScript = !batchFile;
    WriteBatchFile(chosen->path, commandLine, shellScript);
}

void CLauncherDlg::WriteBatchFile(const std::string& file, const std::string& commandLine,
                                  bool shellScript)
{
    std::string program = m_strLaunchProgram.empty() ? GameProgram() : m_strLaunchProgram;
    std::string absolute = platform::absolutePathOnDisk(program);
    GameStart start = gameStart(absolute, GameArguments(commandLine));
    if (!start.error.empty()) {
        messageBox(start.error, "Error Writing Batch File", MessageIcon::Error);
        return;
    }
    ExportLaunch how;
    if (!StartsGameAsItIs(start, absolute, GameArguments(commandLine))) {
        how.start = &start;
        how.launchThrough = m_settings.Get(kLaunchThrough);
    }
    if (!WriteExportFile(file, m_strGamePath, program, commandLine, shellScript, g_strVersion, how))
        messageBox("Error opening batch file\nPlease check disk is not full or read only\n",
                   "Error Writing Batch File", MessageIcon::Error);
    FindGameFolder();
}
