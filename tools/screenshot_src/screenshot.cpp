// Renders one of the launcher's dialogs offscreen to a PNG, for the README and for review:
//   kroveth_screenshot
//   <main|plugin|about|prompt|problem|addressbook|addserver|mapcycle|maps|options|options-plugin|
//    findservers>
//   <file.png> [point size]
// It uses a sandbox settings folder, so nothing of the user's is read or written.

#include "app/launcher_dlg.h"
#include "content/maps_dlg.h"
#include "gametab/address_book.h"
#include "gametab/address_book_dlg.h"
#include "mapcycle/map_cycle_dlg.h"
#include "options/options_ids.h"
#include "options/options_sheet.h"
#include "platform/paths.h"
#include "platform/property_sheet.h"
#include "plugins/plugin_host.h"
#include "resources/app_icon.h"
#include "resources/ids.h"
#include "servers/find_servers_dlg.h"
#include "settings/settings_store.h"
#include "widgets/about_box.h"
#include "widgets/problem_dlg.h"
#include "widgets/text_prompt_dlg.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// Asks nobody: every question is answered yes (the example plug-in is loaded), nothing opens.
class SilentDesktop : public Desktop {
public:
    int messageBox(const Dialog*, std::string_view, std::string_view, MessageIcon,
                   MessageButtons buttons) override
    {
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? IDYES
                                                                                          : IDOK;
    }
    int trackMenu(const Menu&, QWidget*, const QPoint&, bool) override { return 0; }
    int runModal(Dialog& dialog) override
    {
        if (onModal)
            onModal(dialog);
        return dialog.result();
    }
    std::optional<std::string> chooseFolder(const Dialog*, std::string_view,
                                            std::string_view) override
    {
        return std::nullopt;
    }
    std::optional<ChosenFile> chooseFile(const Dialog*, const FileChoice&) override
    {
        return std::nullopt;
    }
    platform::StartResult startProcess(const platform::ProcessSpec&) override { return {}; }
    bool openWithSystem(std::string_view) override { return false; }
    void beep() override {}

    // What a modal run does instead of waiting for a person (the options sheet is only ever run
    // modally, so it is shown and saved from here).
    std::function<void(Dialog&)> onModal;
};

// Answers a round at once with a few made-up servers (documentation addresses), so that the
// picture of Find Servers shows rows and a server's details; nothing is sent.
class SampleFinder : public servers::ServerFinder {
public:
    void setEvents(Events events) override { m_events = std::move(events); }
    void findServers(const std::vector<std::string>&, int) override
    {
        m_records.clear();
        add("192.0.2.10:27960", "^1Red ^7Rocket ^3Arena", "q3dm17", 0, 4, 8, 31, "",
            {{23, 31, "Ranger"}, {17, 44, "^4Blue^7Fox"}, {9, 0, "Sarge"}, {4, 0, "Grunt"}});
        add("192.0.2.11:27961", "^2Friday ^7Frags", "q3dm6", 0, 2, 16, 48, "osp",
            {{12, 52, "Doom"}, {3, 61, "Visor"}});
        add("198.51.100.7:27960", "^5CTF ^7Central", "q3ctf1", 4, 3, 12, 67, "cpma",
            {{5, 70, "Keel"}, {2, 66, "Major"}, {1, 71, "Hunter"}});
        add("198.51.100.9:27962", "^3Duel ^7Den", "q3tourney2", 1, 2, 2, 22, "",
            {{8, 20, "Xaero"}, {6, 25, "^1Anarki"}});
        add("203.0.113.4:27960", "^6Night ^7Owls", "q3dm7", 3, 0, 12, 95, "", {});
        m_records.back().summary.needsPassword = true;
        if (m_events.progress)
            m_events.progress(m_records.size(), m_records.size());
        for (size_t i = 0; i < m_records.size(); ++i)
            if (m_events.changed)
                m_events.changed(i);
        if (m_events.finished)
            m_events.finished();
    }
    void queryServers(const std::vector<std::string>&) override {}
    void cancel() override {}
    bool running() const override { return false; }
    const std::vector<servers::ServerRecord>& servers() const override { return m_records; }

private:
    void add(const char* address, const char* name, const char* map, int gameType, int players,
             int maxPlayers, int ping, const char* mod,
             std::vector<servers::PlayerEntry> playerList)
    {
        servers::ServerRecord record;
        record.address = record.requestedAs = address;
        record.state = servers::ServerRecord::State::Answered;
        record.pingMs = ping;
        servers::ServerSummary& s = record.summary;
        s.hostname = name;
        s.map = map;
        s.gameType = gameType;
        s.gameName = mod;
        s.players = players;
        s.maxPlayers = maxPlayers;
        for (const servers::PlayerEntry& player : playerList)
            s.bots += player.ping == 0;
        s.playerList = std::move(playerList);
        s.rules = {{"sv_hostname", name},
                   {"mapname", map},
                   {"g_gametype", std::to_string(gameType)},
                   {"sv_maxclients", std::to_string(maxPlayers)},
                   {"fraglimit", "20"},
                   {"timelimit", "15"},
                   {"version", "ioq3 1.36_GIT linux-x86_64"}};
        if (*mod)
            s.rules.push_back({"gamename", mod});
        m_records.push_back(std::move(record));
    }
    Events m_events;
    std::vector<servers::ServerRecord> m_records;
};

bool savePicture(Dialog& dialog, const char* file)
{
    dialog.window()->show();
    QApplication::processEvents();
    if (dialog.window()->grab().save(QString::fromLocal8Bit(file)))
        return true;
    std::fprintf(stderr, "cannot write %s\n", file);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s "
                     "<main|plugin|about|prompt|problem|addressbook|addserver|mapcycle|maps|"
                     "options|options-plugin|findservers> <file.png> [point size]\n",
                     argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setWindowIcon(applicationIcon());
    if (argc > 3) {
        QFont font = QApplication::font();
        font.setPointSize(std::atoi(argv[3]));
        QApplication::setFont(font);
    }
    // A game folder of a few files, so the main window starts as it does for a player.
    QTemporaryDir sandbox;
    std::string root = sandbox.path().toStdString();
    std::filesystem::create_directories(root + "/game/baseq3/maps");
    std::ofstream(root + "/game/quake3.exe") << "#!/bin/sh\n";
    std::filesystem::permissions(root + "/game/quake3.exe", std::filesystem::perms::owner_all);
    for (const char* map : {"q3dm17", "q3dm6", "q3tourney2", "ctf_mountain"})
        std::ofstream(root + "/game/baseq3/maps/" + map + ".bsp") << "IBSP";
    std::filesystem::create_directories(root + "/game/osp");
    std::ofstream(root + "/game/osp/pak0.pk3") << "";
    // The file types the main window registers go into the sandbox too.
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/xdg-config").c_str(), 1);
    SettingsStore settings(root + "/config", "kroveth.ini");
    settings.SetOptionString("Q3Path", root + "/game");
    settings.WriteSetting("Map", "q3dm17", "Settings", "Kroveth.ini");
    settings.WriteSetting("AddCom", "+set fraglimit 20", "Settings", "Kroveth.ini");
    settings.WriteSetting("HostName", "Friday Frags", "General", "Kroveth.ini");
    SilentDesktop desktop;

    std::unique_ptr<Dialog> dialog;
    bool created = false;
    if (std::strcmp(argv[1], "main") == 0) {
        dialog = std::make_unique<CLauncherDlg>(desktop, settings);
    } else if (std::strcmp(argv[1], "plugin") == 0) {
        // The main window with the example plug-in's tab chosen.
        std::filesystem::create_directories(root + "/game/KroPlugin");
        std::filesystem::copy_file(KROVETH_EXAMPLE_PLUGIN, root + "/game/KroPlugin/KroExample.so");
        auto main = std::make_unique<CLauncherDlg>(desktop, settings);
        main->create();
        created = true;
        main->control<TabControl>(IDC_TABS).setCurrentIndex(1);
        main->SelectTab(); // what a click on the tab does
        dialog = std::move(main);
    } else if (std::strcmp(argv[1], "about") == 0) {
        dialog = std::make_unique<CAboutBox>(desktop, settings,
                                             [] { return std::vector<std::string>{}; });
    } else if (std::strcmp(argv[1], "prompt") == 0) {
        auto prompt = std::make_unique<CTextPromptDlg>(desktop);
        prompt->m_strCaption = "New Config";
        prompt->m_strLabel = "Enter the name of the config to create:";
        prompt->m_strText = "duel.cfg";
        dialog = std::move(prompt);
    } else if (std::strcmp(argv[1], "addressbook") == 0) {
        SaveAddressBook(settings,
                        {{"Friday Frags", "q3.example.org"}, {"Home LAN", "192.168.0.10:27961"}});
        dialog = std::make_unique<CAddressBookDlg>(desktop, settings);
    } else if (std::strcmp(argv[1], "addserver") == 0) {
        auto server = std::make_unique<CAddServerDlg>(desktop);
        server->m_strAlias = "Friday Frags";
        server->m_strAddress = "q3.example.org";
        dialog = std::move(server);
    } else if (std::strcmp(argv[1], "mapcycle") == 0) {
        static MapCycle cycle{{20, 15, "q3dm17"}, {-1, -1, "q3dm6"}, {8, 20, "ctf_mountain"}};
        dialog = std::make_unique<CMapCycleDlg>(
            desktop, std::vector<std::string>{"q3dm17", "q3dm6", "q3tourney2", "ctf_mountain"},
            cycle);
    } else if (std::strcmp(argv[1], "maps") == 0) {
        // OpenArena's maps and pictures where Debian's openarena-data is installed, else the
        // sandbox game's few maps (without pictures).
        const std::string openArena = "/usr/share/games/openarena";
        GameLayout layout{root + "/game", "BASEQ3", {}};
        if (std::filesystem::is_directory(openArena + "/baseoa"))
            layout = {openArena, "BASEOA", {}};
        auto maps =
            std::make_unique<CMapsDlg>(desktop, BuildMapIndex(layout, ""), "ffa", "aggressor");
        maps->create();
        created = true;
        maps->FinishPictures();
        dialog = std::move(maps);
    } else if (std::strcmp(argv[1], "findservers") == 0) {
        // Find Servers after a round, the first server chosen.
        auto browser =
            std::make_unique<CFindServersDlg>(desktop, settings, std::make_unique<SampleFinder>());
        browser->m_masters = {"master.ioquake3.org:27950"};
        browser->m_strBaseDir = "BASEQ3";
        browser->m_installedMods = {"", "osp"};
        browser->create();
        created = true;
        auto& list = browser->control<ListView>(IDC_FS_LIST);
        for (int row = 0; row < list.count(); ++row)
            if (list.itemText(row, servers::ColumnAddress) == "192.0.2.10:27960")
                list.setSelected(row, true);
        dialog = std::move(browser);
    } else if (std::strcmp(argv[1], "problem") == 0) {
        auto problem = std::make_unique<CProblemDlg>(desktop);
        problem->m_strText = "Can't Start Quake3\r\n\r\nThe game could not be started from the "
                             "game folder. Check that the folder holds the game's program.";
        dialog = std::move(problem);
    } else if (std::strcmp(argv[1], "options") == 0 ||
               std::strcmp(argv[1], "options-plugin") == 0) {
        // The Plugin page lists plug-ins in each state: allowed, declined, changed since the
        // player was asked, not asked yet, and one that cannot be read.
        const bool pluginPage = std::strcmp(argv[1], "options-plugin") == 0;
        OptionsActions actions;
        actions.gameFolder = root + "/game";
        if (pluginPage) {
            std::filesystem::create_directories(root + "/game/KroPlugin");
            std::filesystem::copy_file(KROVETH_EXAMPLE_PLUGIN,
                                       root + "/game/KroPlugin/KroExample.so");
            std::ofstream(root + "/game/osp/KroOspStats.so") << "stats";
            std::ofstream(root + "/game/KroPlugin/KroBots.so") << "bots, new build";
            std::ofstream(root + "/game/KroPlugin/KroNew.so") << "new";
            ::mkfifo((root + "/game/KroPlugin/KroPipe.so").c_str(), 0600); // no file to read
            platform::changeDirectory(root + "/game");
            PluginApprovals approvals(settings);
            approvals.Remember("KroPlugin\\KroExample.so",
                               PluginApprovals::Hash("KroPlugin\\KroExample.so"), true);
            approvals.Remember("osp\\KroOspStats.so", PluginApprovals::Hash("osp\\KroOspStats.so"),
                               false);
            approvals.Remember("KroPlugin\\KroBots.so", "0123", true);
            actions.findPluginFiles = [] { return FindPluginFiles({"osp"}, "BASEQ3"); };
        }
        bool saved = false;
        desktop.onModal = [&saved, pluginPage, file = argv[2]](Dialog& d) {
            auto& sheet = static_cast<PropertySheet&>(d);
            if (pluginPage) {
                sheet.setActivePage(2);
                sheet.page(2).control<ListView>(IDC_OPT_PLUGIN_LIST).setSelected(1, true);
            }
            saved = savePicture(sheet, file);
            sheet.endDialog(IDCANCEL);
        };
        ShowOptions(desktop, settings, nullptr, actions);
        return saved ? 0 : 1;
    } else {
        std::fprintf(stderr, "unknown dialog '%s'\n", argv[1]);
        return 2;
    }
    if (!created)
        dialog->create();
    return savePicture(*dialog, argv[2]) ? 0 : 1;
}
