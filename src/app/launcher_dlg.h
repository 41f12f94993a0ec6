#pragma once

#include "content/game_file_kind.h"
#include "content/game_layout.h"
#include "content/map_index.h"
#include "content/menu_item_list.h"
#include "gametab/game_settings_dlg.h"
#include "launch/engine_programs.h"
#include "launch/game_start.h"
#include "launch/installed_engines.h"
#include "launch/launch_command.h"
#include "launch/startup_arguments.h"
#include "mapcycle/map_cycle.h"
#include "platform/dialog.h"
#include "plugins/plugin_host.h"
#include "servers/server_console_dlg.h"
#include "servers/server_finder.h"
#include "settings/password_vault.h"
#include "widgets/menu_button.h"

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <string_view>

class SettingsStore;

// The main window: the map or demo, the mod, the extra arguments, the three check boxes and
// the tab pages, shown for the whole run. It owns the launcher's shared state; every other
// window and operation works on its fields, which are read from the controls at the start of
// an operation and shown again after a change. Its operations are split by subject over
// several files: the window itself, the game folder, the launch, the set-up files.
class CLauncherDlg : public Dialog, private GameTabOwner {
public:
    // `arguments` is the launcher's own command text ("/load: ... /go"); relative paths in it
    // are taken from `startFolder`, the folder the launcher was started in.
    CLauncherDlg(Desktop& desktop, SettingsStore& settings, StartupArguments arguments = {},
                 std::string startFolder = {});
    ~CLauncherDlg() override;

    // The window (launcher_dlg.cpp)
    void SetTitle();
    void SetUpToolTips();
    // The base folder and the game as the player knows them: "BaseQ3"/"Quake3", "DemoQ3",
    // "BaseOA"/"OpenArena".
    std::string BaseDisplayName() const;
    std::string GameDisplayName() const;
    void ExitLauncher(bool save);
    // The session ends (logout, shutdown, SIGTERM or SIGHUP): saved as on a normal exit once the
    // start-up has loaded the set-up, without a question; false when nothing was loaded to save.
    bool ExitOnSessionEnd();
    void OnMapMenu();
    void OnCommandMenu();
    void AppendToExtraArgs(std::string_view text);
    void UpdateMapDemoCaption();

    // The main popup menu (main_menu.cpp)
    void OnContextMenu(const QPoint& at, bool fromKeyboard) override;
    void ShowMainMenu(const QPoint& at);
    void OpenInShell(const std::string& path);
    void ShowOptions();

    // The config files (config_menus.cpp)
    void FindEditConfig();
    void OnEditConfigButton();
    void BuildConfigMenus(Menu& menu, bool removePlaceholders);
    void FillConfigSubmenu(const std::string& folder, const std::vector<std::string>& names,
                           Menu& submenu, bool removePlaceholders, CMenuItemList& list);
    void OpenConfigById(int id);
    void OpenConfig(const std::string& path);

    // The map cycle (map_cycle_window.cpp)
    void OnUseMapCycle();
    void OnEditMapCycle();
    // Written: the cycle plays; NotWritten: the single map plays instead (the player was told
    // why); Stopped: the player ended the launch.
    enum class CycleScript { Written, NotWritten, Stopped };
    CycleScript WriteMapCycleScript();

    // The map and demo catalogue, mods, file operations, documents (catalogue.cpp)
    // The map box afresh with the maps of one game dir (the base folder's or a mod's).
    void RefreshMaps(const std::string& folder);
    // The map box afresh with the base folder's maps and the mod's.
    void ShowAllMaps();
    // The maps of a game dir in the game folder and in the homes, loose and archived: a map
    // that is both is listed under each.
    std::vector<std::string> MapsOf(const std::string& folder);
    // The map box holding `names` (in one insert), and the typed text back: `typed` selects the
    // first map it begins.
    void FillMapBox(const std::vector<std::string>& names, const std::string& typed);
    // The threads the archives' directories are read on; 0: as many as suit the machine.
    unsigned m_archiveThreads = 0;
    bool IsMapEntered() override;
    void BuildDemosMenu(Menu& submenu);
    void SelectDemo(int commandId);
    void RefreshMapsList();
    void PickRandomMap();
    void RefreshMods();
    void OnRename();
    void OnDelete();
    void ShowModDocs();
    void OnAbout();

    // The game folder (game_folder.cpp)
    void FindGameFolder();
    // The game's program: option "GameExe", a name in the game folder or an absolute path.
    std::string GameProgram() const;
    // The installed engines offered when the remembered folder no longer holds the game.
    std::function<std::vector<InstalledEngine>()> m_findEngines = FindSystemEngines;
    // The folders a client program's server program is looked for in, after the client's own.
    std::function<std::vector<std::string>()> m_programFolders = SystemProgramFolders;
    // The file that is there when the launcher itself runs inside a Flatpak sandbox.
    std::string m_flatpakInfoFile = "/.flatpak-info";

    // The launch (launch.cpp)
    void OnLaunch();
    bool BuildCommandLine(std::string& out);
    bool AddBeforeMapText(std::string& s);
    bool AddAfterMapText(std::string& s);
    void LaunchGame(const std::string& commandLine);
    int GetServerMode();
    void ShowCommandLine(const std::string& commandLine);
    void MakeBatchFile(const std::string& commandLine);
    void WriteBatchFile(const std::string& file, const std::string& commandLine, bool shellScript);

    // The Maps dialog and the map box's preview (map_browser.cpp)
    void SetUpMapBox();
    void OnBrowseMaps();
    // Runs the Maps dialog over the game's maps, owned by `owner`, showing `current` first; the
    // map chosen, nothing when it was cancelled.
    std::optional<std::string> BrowseMaps(Dialog& owner, const std::string& current);
    // The map box's tooltip: the entered map's long name and a small picture of it (rich text),
    // empty for a demo or a map the game does not hold.
    std::string MapBoxToolTip();
    // The map index the preview reads: made when it is first needed (never at the start-up),
    // again by the Maps dialog and after the map list is refreshed.
    // Shared with the Maps dialog, which shows it without a copy.
    std::shared_ptr<const std::vector<MapIndexEntry>> m_mapIndex;

    // The server browser (find_servers.cpp): its masters and protocol, the finder it and the
    // address book ask through, and the list it showed last, kept for the run.
    void FindServers() override;
    std::unique_ptr<servers::ServerFinder> MakeServerFinder() override;
    std::function<std::unique_ptr<servers::ServerFinder>()> m_makeServerFinder;
    std::vector<servers::ServerRecord> m_lastServers;

    // The game once started (running_game.cpp): its log, its state in the title, stopping it.
    static std::string GameLogFolder();
    bool GameRunning() const;
    void StopGame();
    void ShowGameLog();
    void pollGame();
    // The remote console of the server this launcher started, when it has an rcon password.
    void OpenServerConsole();
    // Any server's console, opened from the address book and the server browser.
    void OpenServerConsole(Dialog& over, const std::string& address, int gameType) override;
    void runServerConsole(Dialog& over, ConsoleTarget target);

    // The tab pages (tabs.cpp)
    // The plug-ins' tabs after the General one, for the plug-in files PluginFiles found.
    void SetUpTabs(const std::vector<std::string>& pluginFiles);
    void SelectTab();
    void LoadAllData(std::string_view file);
    void SaveAllData(std::string_view file);
    bool StartAll();

    // Where the game keeps its data: the game folder and the engine's home folders (layout.cpp).
    GameLayout gameLayout() const;
    // The option HomePath; during a launch, as it was read when the launch began.
    std::string homePathOption() const;

    // The file types the launcher opens, registered for the user (file_types.cpp)
    void RegisterFileTypes();

    // The plug-ins (plugins.cpp)
    void FindPlugins(const std::vector<std::string>& pluginFiles);
    // The plug-in files of the game folder, as FindPlugins looks for them: in the mods of the
    // mod box, "KroPlugin" and the base folder (relative to the game folder).
    std::vector<std::string> PluginFiles();
    void SendModList();
    // Tells the player that a plug-in's call failed (`reason`, when given, is why) and ends the
    // run.
    void ReportPluginFailure(const std::string& name, const std::string& path,
                             const std::string& reason = {});
    // Each plug-in's description, in tab order.
    std::vector<std::string> PluginInfos();
    // The code the program ends with: 1 after a plug-in failed.
    int ExitCode() const { return m_nExitCode; }

    // The set-up files (setup_files.cpp)
    void LoadSettings(std::string_view file);
    void SaveSettings(std::string_view file, bool full);
    void LoadProfile();
    void SaveProfile();
    void ProcessStartupArguments();
    // The save of a profile: the chosen file, nothing when the player cancelled or the save
    // failed.
    std::optional<std::string> SaveProfileAs();
    std::string m_strProfilePath; // the profile loaded or saved last in this run

    // Server links, menu entries for a set-up, demos of joined games (links.cpp)
    // Takes a quake3:// or openarena:// link into the General tab as a client's address and,
    // with `ask`, asks to join: true when the game is to start. A link that is not a server's
    // address is refused with a message and changes nothing.
    bool JoinLinkedServer(const std::string& link, bool ask);
    // Writes a desktop entry that starts the current profile with /go, saving the set-up as a
    // profile first when it has none.
    void MakeDesktopShortcut();
    // A client launch of an engine that can records a demo when "RecordDemos" is on; the first
    // time, the player is told where the demos go.
    void AddDemoRecording(std::string& afterMap, const std::string& program, int mode);

    // The window's title as SetTitle made it, which the game's state follows while it runs.
    std::string m_strTitle;
    std::string m_strGamePath;
    std::string
        m_strBaseDir; // the base folder's name in upper case: "BASEQ3", "DEMOQ3" or "BASEOA"
    std::string m_strExtraArgs;
    std::string m_strGameDir;
    std::string m_strMap;
    bool m_bSaveOnExit = false;
    bool m_bExitOnLaunch = false;
    bool m_bUseMapCycle = false;
    MapCycle m_mapCycle;
    std::string m_strEditConfig;
    CMenuItemList m_menuModConfigs{10500};
    CMenuItemList m_menuDemos{11000};
    CMenuItemList m_menuBaseConfigs{10000};

    CPluginArray m_plugins;
    PasswordVault m_vault;
    CGameSettingsDlg m_gameTab;
    int m_nCurTab = 0;
    QRect m_rcPage;

    CArrowButton m_btnCmdMenu;
    CArrowButton m_btnMapMenu;
    CSplitButton m_btnLaunch;
    CSplitButton m_btnEditConfig;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    Dialog& mainWindow() override { return *this; }
    bool UsesMapCycle() override { return m_bUseMapCycle; }
    std::string BaseDir() override { return m_strBaseDir; }
    std::optional<std::string> ScriptPath(std::string_view fileName, bool ask) override;
    GameConfigPlaces GameConfigs() override; // links.cpp
    // The folder a new config of the base folder (or of `mod`) goes into: the game folder's, or
    // the home folder's when the game folder's cannot be written; a mod that the game folder
    // lacks and a home holds, the first such home's.
    std::string NewConfigFolder(const std::string& mod);
    GameFolderContext gameFolderContext();
    bool runMapCycleEditor();
    PluginFailureReporter pluginReporter();
    bool pluginAllowed(const std::string& relativePath, const std::string& hash);
    void loadPluginData(std::string_view file);
    void savePluginData(std::string_view file);
    // Appends each plug-in's text (a blank, then the text); false at the first that cancels.
    bool pluginTexts(std::string& t, bool beforeMap);
    void freePlugins();
    // The mod folder named in the Game Dir box, empty when none or not a plain folder name.
    std::string modFolder();

    // The start-up's search for the game folder (game_folder.cpp). These are true once the
    // current directory is a folder with the game:
    bool enterGameFolder(const std::string& folder);
    bool takeInstalledEngine();
    bool askForGameFolder();
    // These once a program that can be run was chosen and stored as the game's:
    bool offerAnotherProgram();
    bool chooseGameProgram(const std::string& folder);

    // Ends the run without saving anything (the game folder question was cancelled, or there is
    // no base folder); the rest of the start-up then does nothing that acts for the player.
    void abandonRun();
    bool saveSetup(std::string_view file, bool full, bool fresh);
    bool isProfile(const std::string& path);
    bool bringMapIntoGame(const std::string& file);
    // Where a file chooser of a kind ("Profiles", "Exports") opens: the folder used last for it,
    // else the game folder when it can be written, else the home folder; and remembering it.
    std::string chooserFolder(const TextKey& lastFolder) const;
    void rememberChooserFolder(const TextKey& lastFolder, const std::string& chosenFile);
    bool checkQuotedValues();
    bool checkServerInfoValues();
    struct ProgramChoice {
        std::string program; // as GameExe names one: a name in the game folder or a path
        bool dedicated = false;
    };
    std::optional<ProgramChoice> chooseProgram(int mode);
    void enginePart(LaunchCommand& command, const ProgramChoice& program, int mode);
    std::string spellingOnDisk(const std::string& gameDir, const std::string& map) const;
    const std::vector<MapIndexEntry>& mapIndex();
    std::string m_strMapIndexMod; // the mod m_mapIndex was made for
    std::string m_strToolTipMap;  // the map of the tooltip kept in m_strToolTip
    std::string m_strToolTip;

    SettingsStore& m_settings;
    StartupRequest m_startup;
    std::string m_strLaunchProgram; // what the last command line built is for
    // What runs for the game: its program through the engine's sandbox, the player's wrapper and
    // environment (launch.cpp).
    GameStart gameStart(const std::string& program, const std::vector<std::string>& arguments);
    bool m_bGrantNoticeShown = false; // a Flatpak app's folder permission was told of this run
    bool buildCommandLine(std::string& out);
    // What building a command line reads of the options and the home folders, read once when
    // it begins, so that every step of one launch (checks, script places, the engine's part,
    // the map's spelling) sees the same and the settings file is not read again for each.
    struct LaunchOptions {
        std::string homePath;
        std::string gameProgram; // whose sandbox, if any, holds the home folders
        GameLayout layout;
    };
    std::optional<LaunchOptions> m_launch;
    GameLayout layoutWith(const std::string& homeOption, const std::string& gameProgram) const;
    std::string newGameLog();
    void pruneGameLogsSoon(const std::string& log);
    void trackGame(int processId, const std::string& program, const std::string& log);
    void showGameState(const std::string& state);
    struct RunningGame {
        int processId = 0; // while it runs
        std::string name;
        std::string log;
        std::chrono::steady_clock::time_point started;
        bool stopped = false; // the player stopped it
        std::optional<ConsoleTarget> console;
    } m_game;
    std::optional<ConsoleTarget> m_launchConsole; // what the last command line built hosts
    class QTimer* m_gameTimer = nullptr;
    std::string m_strStartFolder;
    bool m_bRunAbandoned = false;
    bool m_bStarted = false;      // the start-up loaded the set-up: there is something to save
    bool m_bPluginFailed = false; // the run ends without saving
    int m_nExitCode = 0;
    std::mt19937 m_random{std::random_device{}()};
};
