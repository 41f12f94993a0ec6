#include "options/options_sheet.h"

#include "config/config_files.h"
#include "launch/game_install.h"
#include "options/options_ids.h"
#include "options/options_templates.h"
#include "platform/data_exchange.h"
#include "platform/paths.h"
#include "platform/property_sheet.h"
#include "plugins/plugin_host.h"
#include "settings/settings_store.h"

#include <optional>
#include <set>
#include <string_view>

namespace {

constexpr int kTipWidth = 250;

// Programs have no extension here: every file is offered, twice over.
const std::vector<FileFilter> kProgramFilters = {{"Programs (*)", "*"}, {"All Files (*.*)", "*"}};

// The game and server programs and the master server end up between double quotes on the game's
// command line or in its script, and in a one-line settings value: none may hold what ends those.
bool Storable(std::string_view value)
{
    return value.find_first_of(std::string_view("\"\r\n\0", 4)) == std::string_view::npos;
}

std::string WithoutTrailingSlashes(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string AutoIncludePath(const std::string& gameFolder)
{
    std::string folder = WithoutTrailingSlashes(gameFolder);
    return (folder.empty() || folder == "/" ? folder : folder + "/") +
           std::string(kAutoIncludeFile);
}

bool ReadFlag(const SettingsStore& settings, const IntKey& key)
{
    return settings.Get(key) != 0;
}

void WriteFlag(SettingsStore& settings, const IntKey& key, bool value)
{
    settings.Set(key, value ? 1 : 0);
}

// ---- General ------------------------------------------------------------------------------------

class COptionsGeneral : public PropertyPage {
public:
    COptionsGeneral(Desktop& desktop, SettingsStore& settings, const OptionsActions& actions)
        : PropertyPage(optionsGeneralTemplate(), desktop), m_settings(settings), m_actions(actions)
    {
        onClick(IDC_OPT_CLEAR_HOSTS, [this] { OnClearHostNames(); });
        onClick(IDC_OPT_CLEAR_COMMAND_LINES, [this] { OnClearCommandLines(); });
        onClick(IDC_OPT_GAME_PROGRAM_BROWSE,
                [this] { OnBrowseProgram("Select Game Program", IDC_OPT_GAME_PROGRAM); });
        onClick(IDC_OPT_SERVER_PROGRAM_BROWSE,
                [this] { OnBrowseProgram("Select Server Program", IDC_OPT_SERVER_PROGRAM); });
        onClick(IDC_OPT_HOME_PATH_BROWSE, [this] { OnBrowseHomePath(); });
    }
    ~COptionsGeneral() override { destroyWindow(); }

    void Save()
    {
        WriteFlag(m_settings, kDelAllMapFiles, m_bDelAllMapFiles);
        WriteFlag(m_settings, kScanPak, m_bScanPak);
        WriteFlag(m_settings, kPureConf, m_bPureConf);
        WriteFlag(m_settings, kAutoPromptCycle, m_bAutoPromptCycle);
        WriteFlag(m_settings, kDeleteToTrash, m_bDeleteToTrash);
        m_settings.Set(kGameExe, m_strGameExe);
        m_settings.Set(kServerExe, m_strServerExe);
        // The game's own default stays a default: a later change of game keeps its master.
        if (m_bMasterServerSet || m_strMasterServer != m_actions.defaultMasterServer)
            m_settings.Set(kMasterServer, m_strMasterServer);
        m_settings.Set(kHomePath, m_strHomePath);
        // Written once there is something to say: most players never set it.
        if (!m_strBrowserMasters.empty() || !m_settings.Get(kBrowserMasters).empty())
            m_settings.Set(kBrowserMasters, m_strBrowserMasters);
    }

    bool m_bLoaded = false;

protected:
    void DoDataExchange(DataExchange& dx) override
    {
        dx.check(IDC_OPT_DEL_MAP_FILES, m_bDelAllMapFiles);
        dx.check(IDC_OPT_SCAN_PAK, m_bScanPak);
        dx.check(IDC_OPT_PURE_CONFIRM, m_bPureConf);
        dx.check(IDC_OPT_AUTO_CYCLE, m_bAutoPromptCycle);
        dx.check(IDC_OPT_DELETE_TO_TRASH, m_bDeleteToTrash);
        dx.text(IDC_OPT_GAME_PROGRAM, m_strGameExe);
        dx.text(IDC_OPT_SERVER_PROGRAM, m_strServerExe);
        dx.text(IDC_OPT_MASTER_SERVER, m_strMasterServer);
        dx.text(IDC_OPT_HOME_PATH, m_strHomePath);
        dx.text(IDC_OPT_BROWSER_MASTERS, m_strBrowserMasters);
    }

    bool OnInitDialog() override
    {
        m_bDelAllMapFiles = ReadFlag(m_settings, kDelAllMapFiles);
        m_bScanPak = ReadFlag(m_settings, kScanPak);
        // The launch asks about sv_pure unless this says otherwise: a missing key must not turn
        // the question off when the sheet is confirmed.
        m_bPureConf = ReadFlag(m_settings, kPureConf);
        m_bAutoPromptCycle = ReadFlag(m_settings, kAutoPromptCycle);
        m_bDeleteToTrash = ReadFlag(m_settings, kDeleteToTrash);
        m_strGameExe = m_settings.Get(kGameExe);
        m_strServerExe = m_settings.Get(kServerExe);
        m_bMasterServerSet = m_settings.Has(kMasterServer);
        m_strMasterServer = m_settings.Get(kMasterServer, m_actions.defaultMasterServer);
        m_strHomePath = m_settings.Get(kHomePath);
        m_strBrowserMasters = m_settings.Get(kBrowserMasters);
        UpdateData(false);

        control(IDC_OPT_DEL_MAP_FILES)
            .setToolTip("Deletes the .nav, .map, etc files with the .bsp if they exist.",
                        kTipWidth);
        control(IDC_OPT_DELETE_TO_TRASH)
            .setToolTip(
                "Delete moves maps and demos to the desktop's trash, where the file manager can "
                "restore them. Cleared, they are deleted for good.",
                kTipWidth);
        control(IDC_OPT_SCAN_PAK)
            .setToolTip(
                "Read the maps from the pak files as well as the maps dir. This will make "
                "Kroveth take longer to load the map names, but all your maps will be listed.",
                kTipWidth);
        const std::string_view gameTip =
            "The game's program: a file name in the game folder (such as ioquake3.x86_64) or a "
            "full path. Left empty, quake3.exe in the game folder is started.";
        control(IDC_OPT_GAME_PROGRAM_LABEL).setToolTip(gameTip, kTipWidth);
        control(IDC_OPT_GAME_PROGRAM).setToolTip(gameTip, kTipWidth);
        control(IDC_OPT_GAME_PROGRAM_BROWSE).setToolTip("Choose the game's program.", kTipWidth);
        const std::string_view serverTip =
            "The program a dedicated server is started with, such as ioq3ded or "
            "openarena-server. Left empty, the server program that belongs to the game program is "
            "used when there is one (ioquake3 \u2192 ioq3ded, openarena \u2192 openarena-server); "
            "otherwise the game program hosts the server itself.";
        control(IDC_OPT_SERVER_PROGRAM_LABEL).setToolTip(serverTip, kTipWidth);
        control(IDC_OPT_SERVER_PROGRAM).setToolTip(serverTip, kTipWidth);
        control(IDC_OPT_SERVER_PROGRAM_BROWSE)
            .setToolTip("Choose the dedicated server's program.", kTipWidth);
        const std::string_view masterTip =
            "The master server a public server announces itself to (sv_master2): its host name, "
            "such as master.ioquake3.org.";
        control(IDC_OPT_MASTER_SERVER_LABEL).setToolTip(masterTip, kTipWidth);
        control(IDC_OPT_MASTER_SERVER).setToolTip(masterTip, kTipWidth);
        const std::string_view homeTip =
            "The game's own home folder (its fs_homepath), where it keeps your configs and "
            "downloaded maps, and where Kroveth writes its scripts when the game folder cannot be "
            "written. Left empty, the usual ones that exist are used: ~/.local/share/Quake3, "
            "~/.config/Quake3 and ~/.q3a, or ~/.openarena for OpenArena.";
        control(IDC_OPT_HOME_PATH_LABEL).setToolTip(homeTip, kTipWidth);
        control(IDC_OPT_HOME_PATH).setToolTip(homeTip, kTipWidth);
        control(IDC_OPT_HOME_PATH_BROWSE).setToolTip("Choose the game's home folder.", kTipWidth);
        const std::string_view mastersTip =
            "Further master servers Find Servers asks for their lists, besides the game's own and "
            "the master server above: host names or host:port, separated by blanks or commas "
            "(such as 127.0.0.1:27950 for tools/fake-master).";
        control(IDC_OPT_BROWSER_MASTERS_LABEL).setToolTip(mastersTip, kTipWidth);
        control(IDC_OPT_BROWSER_MASTERS).setToolTip(mastersTip, kTipWidth);
        m_bLoaded = true;
        return true;
    }

    bool OnApply() override
    {
        if (!UpdateData(true))
            return false;
        return Fits(m_strGameExe, "The game program", IDC_OPT_GAME_PROGRAM) &&
               Fits(m_strServerExe, "The server program", IDC_OPT_SERVER_PROGRAM) &&
               Fits(m_strMasterServer, "The master server", IDC_OPT_MASTER_SERVER) &&
               Fits(m_strHomePath, "The home folder", IDC_OPT_HOME_PATH) &&
               Fits(m_strBrowserMasters, "The further masters", IDC_OPT_BROWSER_MASTERS) &&
               Runs(m_strGameExe, "game program", "Game Program Not Found", IDC_OPT_GAME_PROGRAM) &&
               Runs(m_strServerExe, "server program", "Server Program Not Found",
                    IDC_OPT_SERVER_PROGRAM);
    }

private:
    bool Fits(const std::string& value, std::string_view what, int id)
    {
        if (Storable(value))
            return true;
        return Refuse(id,
                      std::string(what) + " may not hold a double quote, a line break or a NUL "
                                          "character: the game would take it as the end of the "
                                          "value.\n\nPlease correct it.",
                      "Value Not Allowed");
    }

    // An empty program field stands for the default program and needs no file.
    bool Runs(const std::string& program, std::string_view what, std::string_view caption, int id)
    {
        if (program.empty())
            return true;
        std::string problem = ProgramProblem(what, ProgramPath(program, m_actions.gameFolder));
        return problem.empty() || Refuse(id, problem, caption);
    }

    // Shows the page and why the field's value is refused, and leaves the field selected.
    bool Refuse(int id, const std::string& why, std::string_view caption)
    {
        activate();
        messageBox(why, caption, MessageIcon::Warning);
        auto& edit = control<Edit>(id);
        edit.setFocus();
        edit.selectAll();
        return false;
    }

    void OnClearHostNames()
    {
        if (messageBox("Are you sure you want to clear the host name history?",
                       "Clear Host Name History?", MessageIcon::Question,
                       MessageButtons::YesNo) == IDYES &&
            m_actions.clearHostNameHistory)
            m_actions.clearHostNameHistory();
    }

    void OnClearCommandLines()
    {
        if (messageBox("Are you sure you want to clear the command line history?",
                       "Clear Command Line History?", MessageIcon::Question,
                       MessageButtons::YesNo) == IDYES &&
            m_actions.clearCommandLineHistory)
            m_actions.clearCommandLineHistory();
    }

    void OnBrowseProgram(std::string title, int id)
    {
        std::optional<ChosenFile> chosen =
            desktop().chooseFile(this, ProgramFileChoice(std::move(title), m_actions.gameFolder));
        if (chosen)
            control(id).setText(ProgramOption(chosen->path, m_actions.gameFolder));
    }

    void OnBrowseHomePath()
    {
        std::optional<std::string> folder = desktop().chooseFolder(
            this, "Select the Game's Home Folder", control(IDC_OPT_HOME_PATH).text());
        if (folder)
            control(IDC_OPT_HOME_PATH).setText(*folder);
    }

    SettingsStore& m_settings;
    const OptionsActions& m_actions;
    bool m_bDelAllMapFiles = true;
    bool m_bScanPak = true;
    bool m_bPureConf = true;
    bool m_bAutoPromptCycle = true;
    bool m_bDeleteToTrash = true;
    std::string m_strGameExe;
    std::string m_strServerExe;
    std::string m_strMasterServer;
    bool m_bMasterServerSet = false;
    std::string m_strBrowserMasters;
    std::string m_strHomePath;
};

// ---- Config -------------------------------------------------------------------------------------

class COptionsConfigPage : public PropertyPage {
public:
    COptionsConfigPage(Desktop& desktop, SettingsStore& settings, const OptionsActions& actions)
        : PropertyPage(optionsConfigTemplate(), desktop), m_settings(settings), m_actions(actions)
    {
        onClick(IDC_OPT_EDITOR_BROWSE, [this] { OnBrowseEditor(); });
    }
    ~COptionsConfigPage() override { destroyWindow(); }

    // False when the standard commands could not be stored; the options are saved all the same.
    bool Save()
    {
        WriteFlag(m_settings, kIncAutoexecCommands, m_bIncAutoexecCommands);
        WriteFlag(m_settings, kAutoExecNewConfig, m_bAutoExecNewConfig);
        m_settings.Set(kCfgEditType, m_nCfgEditType);
        m_settings.Set(kCfgEditProgram, m_strCfgEditProgram);
        // An unchanged text is left as it is on disk (and a game folder that cannot be written
        // is no error when nothing was to be written to it).
        if (m_strCommands == m_strShownCommands)
            return true;
        return WriteAutoIncludeCommands(m_actions.gameFolder, m_strCommands);
    }

    bool m_bLoaded = false;

protected:
    void DoDataExchange(DataExchange& dx) override
    {
        dx.check(IDC_OPT_INCLUDE_COMMANDS, m_bIncAutoexecCommands);
        dx.text(IDC_OPT_COMMANDS, m_strCommands);
        dx.check(IDC_OPT_ASK_EXEC, m_bAutoExecNewConfig);
        int type = m_nCfgEditType;
        dx.radio(IDC_OPT_EDITOR_DEFAULT, type);
        // A stored value no button stands for stays as it was unless a button is chosen.
        if (!dx.saving() || type >= 0)
            m_nCfgEditType = type;
        dx.text(IDC_OPT_EDITOR, m_strCfgEditProgram);
    }

    bool OnInitDialog() override
    {
        m_bIncAutoexecCommands = ReadFlag(m_settings, kIncAutoexecCommands);
        m_bAutoExecNewConfig = ReadFlag(m_settings, kAutoExecNewConfig);
        m_nCfgEditType = m_settings.Get(kCfgEditType);
        m_strCfgEditProgram = m_settings.Get(kCfgEditProgram);
        m_strCommands = ReadAutoIncludeCommands(m_actions.gameFolder);
        UpdateData(false);
        // What the field shows, in its own line ends, to tell an edit from none.
        m_strShownCommands = control(IDC_OPT_COMMANDS).text();
        m_strCommands = m_strShownCommands;

        control(IDC_OPT_ASK_EXEC)
            .setToolTip("Ask to add 'exec <config name>' to the autoexec.cfg file in the dir the "
                        "config was created.",
                        kTipWidth);
        control(IDC_OPT_EDITOR_DEFAULT)
            .setToolTip(
                "Config (.cfg) files will be opened with the program that's associated with "
                ".cfg files.",
                kTipWidth);
        control(IDC_OPT_EDITOR_PROGRAM)
            .setToolTip("Config (.cfg) files will be opened with whatever program you specify. %1 "
                        "will be replaced with the config file name",
                        kTipWidth);
        m_bLoaded = true;
        return true;
    }

private:
    void OnBrowseEditor()
    {
        std::optional<ChosenFile> chosen =
            desktop().chooseFile(this, ProgramFileChoice("Select Config Editor", ""));
        if (!chosen)
            return;
        control(IDC_OPT_EDITOR).setText("\"" + chosen->path + "\" \"%1\"");
    }

    SettingsStore& m_settings;
    const OptionsActions& m_actions;
    bool m_bIncAutoexecCommands = false;
    bool m_bAutoExecNewConfig = true;
    int m_nCfgEditType = 0;
    std::string m_strCfgEditProgram;
    std::string m_strCommands;
    std::string m_strShownCommands;
};

// ---- Plugin -------------------------------------------------------------------------------------

class COptionsPluginDlg : public PropertyPage {
public:
    COptionsPluginDlg(Desktop& desktop, SettingsStore& settings, const OptionsActions& actions)
        : PropertyPage(optionsPluginTemplate(), desktop), m_settings(settings), m_actions(actions)
    {
        onClick(IDC_OPT_PLUGIN_ALLOW, [this] { Decide(true); });
        onClick(IDC_OPT_PLUGIN_DECLINE, [this] { Decide(false); });
        on(IDC_OPT_PLUGIN_LIST, Notification::SelChange, [this] { UpdateButtons(); });
    }
    ~COptionsPluginDlg() override { destroyWindow(); }

    // The decisions made on the page are remembered for the bytes the page listed: a file
    // changed since is asked about again at the next start.
    void Save()
    {
        m_settings.Set(kTabSortOrder, m_nTabSortOrder);
        PluginApprovals approvals(m_settings);
        for (const PluginRow& row : m_rows) {
            if (!row.chosen)
                continue;
            auto chosen = *row.chosen ? PluginApprovals::Decision::Allowed
                                      : PluginApprovals::Decision::Denied;
            if (chosen != row.stored)
                approvals.Remember(row.path, row.hash, *row.chosen);
        }
    }

    bool m_bLoaded = false;

protected:
    void DoDataExchange(DataExchange& dx) override
    {
        int order = m_nTabSortOrder;
        dx.radio(IDC_OPT_SORT_NONE, order);
        if (!dx.saving() || order >= 0)
            m_nTabSortOrder = order;
    }

    bool OnInitDialog() override
    {
        m_nTabSortOrder = m_settings.Get(kTabSortOrder);
        UpdateData(false);
        control(IDC_OPT_SORT_NONE)
            .setToolTip("No sorting, plug-ins are listed in the order they are found", kTipWidth);
        control(IDC_OPT_SORT_FILE_NAME)
            .setToolTip("Plug-ins are sorted by the file name, ie KroPluginA.dll will be before "
                        "KroPluginB.dll",
                        kTipWidth);
        control(IDC_OPT_SORT_DIRECTORY)
            .setToolTip("Plug-ins are sorted by the directory they are in, so all plug ins for a "
                        "mod will be together",
                        kTipWidth);
        control(IDC_OPT_SORT_CAPTION)
            .setToolTip("Plug-ins are sorted by the tab caption they have in Kroveth", kTipWidth);
        control(IDC_OPT_PLUGIN_ALLOW)
            .setToolTip("Lets the selected plug-in run: Kroveth loads it when it starts.",
                        kTipWidth);
        control(IDC_OPT_PLUGIN_DECLINE)
            .setToolTip(
                "Keeps the selected plug-in from running: Kroveth neither loads it nor asks "
                "about it again.",
                kTipWidth);
        ListPlugins();
        m_bLoaded = true;
        return true;
    }

private:
    // One plug-in file: its path as found, the hash of its bytes now (empty: it cannot be
    // read), the decision stored for those bytes, and the one made on the page.
    struct PluginRow {
        std::string path;
        std::string hash;
        PluginApprovals::Decision stored = PluginApprovals::Decision::Unknown;
        bool decidedBefore = false; // a decision is stored for other bytes
        std::optional<bool> chosen;
    };

    static std::string StatusText(const PluginRow& row)
    {
        if (row.hash.empty())
            return "cannot be read";
        if (row.chosen)
            return *row.chosen ? "allowed" : "declined";
        switch (row.stored) {
        case PluginApprovals::Decision::Allowed:
            return "allowed";
        case PluginApprovals::Decision::Denied:
            return "declined";
        case PluginApprovals::Decision::Unknown:
            break;
        }
        return row.decidedBefore ? "changed" : "not asked yet";
    }

    void ListPlugins()
    {
        auto& list = control<ListView>(IDC_OPT_PLUGIN_LIST);
        list.insertColumn(0, "File", dialogRect(0, 0, 150, 8).width());
        list.insertColumn(1, "Status", dialogRect(0, 0, 52, 8).width());
        PluginApprovals approvals(m_settings);
        std::set<std::string> listed; // a mod named twice finds its files twice
        for (std::string& path :
             m_actions.findPluginFiles ? m_actions.findPluginFiles() : std::vector<std::string>()) {
            if (!listed.insert(path).second)
                continue;
            PluginRow row;
            row.path = std::move(path);
            row.hash = PluginApprovals::Hash(row.path);
            row.stored = approvals.Lookup(row.path, row.hash);
            row.decidedBefore = approvals.HasDecision(row.path);
            int index = list.insertItem(-1, platform::displayPath(row.path));
            list.setItemText(index, 1, StatusText(row));
            m_rows.push_back(std::move(row));
        }
        UpdateButtons();
    }

    // The row the buttons act on: the one selected, when its file can be read.
    PluginRow* SelectedRow()
    {
        std::vector<int> selected = control<ListView>(IDC_OPT_PLUGIN_LIST).selectedRows();
        if (selected.empty() || m_rows[selected.front()].hash.empty())
            return nullptr;
        return &m_rows[selected.front()];
    }

    void UpdateButtons()
    {
        const PluginRow* row = SelectedRow();
        std::string status = row ? StatusText(*row) : std::string();
        control(IDC_OPT_PLUGIN_ALLOW).enable(row && status != "allowed");
        control(IDC_OPT_PLUGIN_DECLINE).enable(row && status != "declined");
    }

    void Decide(bool allowed)
    {
        PluginRow* row = SelectedRow();
        if (!row)
            return;
        row->chosen = allowed;
        control<ListView>(IDC_OPT_PLUGIN_LIST)
            .setItemText(int(row - m_rows.data()), 1, StatusText(*row));
        UpdateButtons();
    }

    SettingsStore& m_settings;
    const OptionsActions& m_actions;
    int m_nTabSortOrder = 0;
    std::vector<PluginRow> m_rows;
};

// ---- the sheet ----------------------------------------------------------------------------------

class COptionsSheet : public PropertySheet {
public:
    COptionsSheet(Desktop& desktop, SettingsStore& settings, const OptionsActions& actions)
        : PropertySheet(IDD_OPTIONS_SHEET, "Kroveth Options", desktop),
          m_general(desktop, settings, actions), m_config(desktop, settings, actions),
          m_plugin(desktop, settings, actions)
    {
        addPage(m_general);
        addPage(m_config);
        addPage(m_plugin);
    }
    ~COptionsSheet() override { destroySheet(); }

    COptionsGeneral m_general;
    COptionsConfigPage m_config;
    COptionsPluginDlg m_plugin;
};

} // namespace

FileChoice ProgramFileChoice(std::string title, std::string folder)
{
    FileChoice choice;
    choice.kind = FileChoice::Kind::Open;
    choice.title = std::move(title);
    choice.initialFolder = std::move(folder);
    choice.filters = kProgramFilters;
    return choice;
}

bool ShowOptions(Desktop& desktop, SettingsStore& settings, Dialog* owner,
                 const OptionsActions& actions)
{
    COptionsSheet sheet(desktop, settings, actions);
    if (sheet.runModal(owner) != IDOK)
        return false;

    // One write of the options file for all pages, in the order of the pages.
    bool commandsSaved = true;
    SettingsStore::Batch batch(settings, kPermanentSettingsFile);
    if (sheet.m_general.m_bLoaded)
        sheet.m_general.Save();
    if (sheet.m_config.m_bLoaded)
        commandsSaved = sheet.m_config.Save();
    if (sheet.m_plugin.m_bLoaded)
        sheet.m_plugin.Save();
    bool optionsSaved = batch.commit();

    if (!optionsSaved)
        desktop.messageBox(owner,
                           "The options could not be saved to " +
                               settings.filePath(kPermanentSettingsFile) + ".",
                           "Options Not Saved", MessageIcon::Warning, MessageButtons::Ok);
    if (!commandsSaved)
        desktop.messageBox(owner,
                           "The standard commands could not be saved to " +
                               AutoIncludePath(actions.gameFolder) + ".",
                           "Commands Not Saved", MessageIcon::Warning, MessageButtons::Ok);
    return true;
}
