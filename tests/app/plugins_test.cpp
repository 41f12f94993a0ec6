#include "app/launcher_dlg.h"

#include "options/options_ids.h"
#include "platform/paths.h"
#include "platform/property_sheet.h"
#include "resources/ids.h"
#include "settings/settings_store.h"

#include "support/launcher_fixture.h"
#include "support/test_plugins.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The main window with test plug-ins in its game folder. Each plug-in writes the calls it gets
// to one log ("<folder>/<file> <call> <arguments>") and acts as the control file tells it.
class PluginWindowTest : public LauncherFixture {
protected:
    // The plug-ins are unloaded before their log and control file go.
    ~PluginWindowTest() override { window.reset(); }

    // The question asked before a file is loaded for the first time, answered.
    void expectApproval(const std::string& relative, int answer = IDYES)
    {
        desktop.expectMessage("Kroveth found a plug-in:\n\n" + gameFolder() + "/" + relative +
                                  "\n\nA plug-in is a program: it runs with your rights and can do "
                                  "anything you can. Load it only if you trust where it came "
                                  "from.\n\nLoad this plug-in?",
                              answer, "Load Plug-in?", MessageIcon::Question);
    }
    std::vector<std::string> tabs() const
    {
        auto* bar = window->control(IDC_TABS).widget()->findChild<QTabBar*>();
        std::vector<std::string> texts;
        for (int i = 0; bar && i < bar->count(); ++i)
            texts.push_back(bar->tabText(i).toStdString());
        return texts;
    }
    void chooseTab(int index)
    {
        auto* bar = window->control(IDC_TABS).widget()->findChild<QTabBar*>();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    void restart()
    {
        window.reset();
        plugins.clearCalls();
        start();
    }
    std::string settingsPath() const { return settingsFolder() + "/Kroveth.ini"; }

    TestPlugins plugins{dir.path(), gameFolder()};
};

TEST_F(PluginWindowTest, WithoutPluginsOnlyTheGeneralTabIsThere)
{
    dir.write("game/osp/tools.so", "not a plug-in: no Kro in its name");
    start();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral"}));
    EXPECT_TRUE(plugins.calls().empty());
}

TEST_F(PluginWindowTest, EventsReachEveryPluginInOrderAndTheirTextsJoinTheCommandLine)
{
    dir.write("game/osp/zz_osp.pk3", ""); // a mod folder: it holds an archive
    plugins.install("osp/KroOsp.so");
    plugins.install("KroPlugin/Tools.so");
    plugins.control("osp/KroOsp.so caption &Osp\nosp/KroOsp.so before +set osp 1\n"
                    "osp/KroOsp.so after +set ospafter 1\n"
                    "KroPlugin/Tools.so caption &Tools\nKroPlugin/Tools.so before +set tools 1\n");
    expectApproval("osp/KroOsp.so");
    expectApproval("KroPlugin/Tools.so");
    start();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral", "&Osp", "&Tools"}));
    const std::string firstPage = plugins.calls("MakeDlg").at(0);
    const std::string page = firstPage.substr(firstPage.rfind("MakeDlg ") + 8);
    EXPECT_EQ(plugins.calls(), (std::vector<std::string>{
                                   "osp/KroOsp.so MakeDlg " + page,
                                   "KroPlugin/Tools.so MakeDlg " + page,
                                   "osp/KroOsp.so GetPluginCaption",
                                   "KroPlugin/Tools.so GetPluginCaption",
                                   "osp/KroOsp.so ModListAdd osp",
                                   "KroPlugin/Tools.so ModListAdd osp",
                                   "osp/KroOsp.so DataLoad " + settingsPath(),
                                   "KroPlugin/Tools.so DataLoad " + settingsPath(),
                               }));
    // the page is where the built-in tab's page is, in the window's client pixels
    QRect area = window->control(IDC_PAGE_AREA).widget()->geometry();
    EXPECT_EQ(page, std::to_string(area.left()) + "," + std::to_string(area.top()) + "," +
                        std::to_string(area.left() + area.width()) + "," +
                        std::to_string(area.top() + area.height()) + " parent");

    plugins.clearCalls();
    window->control<Button>(IDC_EXIT_ON_LAUNCH).click(); // stay open after the launch
    typeInto(*window, IDC_GAME_DIR, "osp");
    typeInto(*window, IDC_MAP, "q3dm17");
    std::string line;
    ASSERT_TRUE(window->BuildCommandLine(line));
    EXPECT_EQ(line, "+set fs_game \"osp\" +exec \"kro_bmap.cfg\" +set osp 1 +set tools 1 +map "
                    "\"q3dm17\" +set ospafter 1");
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    EXPECT_EQ(
        plugins.calls("StartGame"),
        (std::vector<std::string>{"osp/KroOsp.so StartGame", "KroPlugin/Tools.so StartGame"}));
    EXPECT_EQ(plugins.calls("GetCommandLineBeforeMap").front(),
              "osp/KroOsp.so GetCommandLineBeforeMap osp " +
                  std::to_string(window->GetServerMode()));
    ASSERT_EQ(desktop.started.size(), 1u);

    // exit with Save On Exit: the launcher's file is written before the plug-ins add to it
    plugins.clearCalls();
    window->ExitLauncher(true);
    EXPECT_EQ(plugins.calls("DataSave"),
              (std::vector<std::string>{
                  "osp/KroOsp.so DataSave " + settingsPath() + " (exists)",
                  "KroPlugin/Tools.so DataSave " + settingsPath() + " (exists)",
              }));
}

TEST_F(PluginWindowTest, AVetoStopsTheLaterPluginsAndTheGame)
{
    plugins.install("KroPlugin/A.so");
    plugins.install("KroPlugin/B.so");
    expectApproval("KroPlugin/A.so");
    expectApproval("KroPlugin/B.so");
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    struct Case {
        const char* control;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"KroPlugin/A.so cancel start",
         {"KroPlugin/A.so GetCommandLineBeforeMap", "KroPlugin/B.so GetCommandLineBeforeMap",
          "KroPlugin/A.so GetCommandLineAfterMap", "KroPlugin/B.so GetCommandLineAfterMap",
          "KroPlugin/A.so StartGame"}},
        {"KroPlugin/A.so cancel before", {"KroPlugin/A.so GetCommandLineBeforeMap"}},
        {"KroPlugin/B.so cancel after",
         {"KroPlugin/A.so GetCommandLineBeforeMap", "KroPlugin/B.so GetCommandLineBeforeMap",
          "KroPlugin/A.so GetCommandLineAfterMap", "KroPlugin/B.so GetCommandLineAfterMap"}},
    };
    for (const Case& c : cases) {
        plugins.control(c.control);
        plugins.clearCalls();
        press(*window, IDC_LAUNCH);
        std::vector<std::string> got;
        for (const std::string& call : plugins.calls())
            got.push_back(call.substr(0, call.find(' ', call.find(' ') + 1)));
        EXPECT_EQ(got, c.expected) << c.control;
    }
    EXPECT_TRUE(desktop.started.empty()) << "no veto may start the game";
    EXPECT_FALSE(window->isEnded());
}

TEST_F(PluginWindowTest, TabsFollowTheSortOption)
{
    plugins.install("amod/KroA.so");
    plugins.install("KroPlugin/b.so");
    plugins.install("KroPlugin/A.so");
    dir.write("game/amod/pak0.pk3", "");
    plugins.control(
        "amod/KroA.so caption zeta\nKroPlugin/b.so caption Alpha\nKroPlugin/A.so caption mid\n");
    struct Case {
        int order;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"Ge&neral", "zeta", "mid", "Alpha"}}, // found: amod, then KroPlugin in byte order
        {1, {"Ge&neral", "mid", "Alpha", "zeta"}}, // A.SO, B.SO, KROA.SO
        {2, {"Ge&neral", "zeta", "mid", "Alpha"}}, // AMOD\KROA.SO, KROPLUGIN\A.SO, KROPLUGIN\B.SO
        {3, {"Ge&neral", "Alpha", "mid", "zeta"}},
    };
    expectApproval("amod/KroA.so");
    expectApproval("KroPlugin/A.so");
    expectApproval("KroPlugin/b.so");
    for (const Case& c : cases) {
        settings.SetOptionInt("TabSortOrder", c.order);
        restart();
        EXPECT_EQ(tabs(), c.expected) << "TabSortOrder " << c.order;
    }
}

TEST_F(PluginWindowTest, ChoosingATabShowsItsPageBeforeTheOldOneIsHidden)
{
    plugins.install("KroPlugin/A.so");
    plugins.install("KroPlugin/B.so");
    expectApproval("KroPlugin/A.so");
    expectApproval("KroPlugin/B.so");
    start();
    QWidget* general = window->m_gameTab.window();
    plugins.clearCalls();
    chooseTab(2);
    EXPECT_EQ(plugins.calls("ShowDlg"), (std::vector<std::string>{"KroPlugin/B.so ShowDlg 1"}));
    EXPECT_FALSE(general->isVisible());
    plugins.clearCalls();
    chooseTab(2);
    EXPECT_TRUE(plugins.calls().empty()) << "the chosen tab again calls nothing";
    chooseTab(1);
    EXPECT_EQ(plugins.calls("ShowDlg"),
              (std::vector<std::string>{"KroPlugin/A.so ShowDlg 1", "KroPlugin/B.so ShowDlg 0"}));
    EXPECT_FALSE(general->isVisible());
    plugins.clearCalls();
    chooseTab(0);
    EXPECT_EQ(plugins.calls("ShowDlg"), (std::vector<std::string>{"KroPlugin/A.so ShowDlg 0"}));
    EXPECT_TRUE(general->isVisible());
}

TEST_F(PluginWindowTest, ThePlayerIsAskedOncePerFileContent)
{
    plugins.install("KroPlugin/Yes.so");
    plugins.install("KroPlugin/No.so");
    expectApproval("KroPlugin/No.so", IDNO);
    expectApproval("KroPlugin/Yes.so");
    start();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral", "Yes.so"}));
    EXPECT_TRUE(plugins.calls("KroPlugin/No.so").empty()) << "a refused plug-in is never called";

    restart(); // both answers are remembered: nothing is asked
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral", "Yes.so"}));
    EXPECT_TRUE(desktop.done());

    window.reset(); // a loaded file is not rewritten under the running code
    plugins.install("KroPlugin/Yes.so",
                    "no_info"); // a new build of an allowed file is asked about again
    plugins.install("KroPlugin/No.so", "no_info"); // and so is a new build of a refused one
    expectApproval("KroPlugin/No.so", IDNO);
    expectApproval("KroPlugin/Yes.so", IDNO);
    restart();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral"}));
    EXPECT_NE(settingsFile("KrovethPerm.ini").find("[Plugins]"), std::string::npos);
}

TEST_F(PluginWindowTest, APluginDeclinedAndThenAllowedInTheOptionsLoadsAtTheNextStart)
{
    plugins.install("KroPlugin/Later.so");
    expectApproval("KroPlugin/Later.so", IDNO);
    start();
    restart();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral"})) << "declined: not asked again";
    EXPECT_TRUE(desktop.done());

    desktop.expectModal(IDD_OPTIONS_SHEET, [](Dialog& d) {
        auto& sheet = static_cast<PropertySheet&>(d);
        ASSERT_TRUE(sheet.setActivePage(2));
        PropertyPage& page = sheet.page(2);
        auto& list = page.control<ListView>(IDC_OPT_PLUGIN_LIST);
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.itemText(0, 0), "KroPlugin/Later.so");
        EXPECT_EQ(list.itemText(0, 1), "declined");
        clickRow(page, IDC_OPT_PLUGIN_LIST, 0);
        press(page, IDC_OPT_PLUGIN_ALLOW);
        press(sheet, IDOK);
    });
    window->ShowOptions();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral"})) << "not before the next start";
    EXPECT_TRUE(plugins.calls().empty());

    restart();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral", "Later.so"}));
    EXPECT_TRUE(desktop.done()) << "loaded without a question";
}

TEST_F(PluginWindowTest, WhatIsNoRegularFileIsNeitherAskedAboutNorLoaded)
{
    // A FIFO would block start-up for ever, a link to /dev/zero would be read until memory ran out.
    fs::create_directories(gameFolder() + "/KroPlugin");
    ASSERT_EQ(::mkfifo((gameFolder() + "/KroPlugin/KroFifo.so").c_str(), 0666), 0);
    fs::create_symlink("/dev/zero", gameFolder() + "/KroPlugin/KroZero.so");
    plugins.install("KroPlugin/Real.so");
    expectApproval("KroPlugin/Real.so");
    start();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral", "Real.so"}));
    EXPECT_TRUE(desktop.done());
    EXPECT_EQ(settingsFile("KrovethPerm.ini").find("Fifo"), std::string::npos)
        << "nothing remembered of them";
}

TEST_F(PluginWindowTest, AMissingStartGameEndsTheRunWithoutSaving)
{
    plugins.install("KroPlugin/NoStart.so", "no_start");
    expectApproval("KroPlugin/NoStart.so");
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop.expectMessage("StartGame() failed for KroPlugin\\NoStart.so", IDOK, "StartGame Failed!",
                          MessageIcon::Information);
    press(*window, IDC_LAUNCH);
    EXPECT_TRUE(desktop.started.empty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(window->ExitCode(), 1);
    window->ExitLauncher(true); // even a later normal exit saves nothing
    EXPECT_FALSE(fs::exists(settingsPath()));
    EXPECT_TRUE(plugins.calls("DataSave").empty());
}

TEST_F(PluginWindowTest, AFileThatDoesNotLoadIsReportedOnceAndGetsAnErrorTab)
{
    dir.write("game/KroPlugin/Broken.so", "not a shared object");
    plugins.install("KroPlugin/Good.so");
    plugins.install("KroPlugin/Needs.so", "needs_missing");
    expectApproval("KroPlugin/Broken.so");
    expectApproval("KroPlugin/Good.so");
    expectApproval("KroPlugin/Needs.so");
    desktop.expectMessage("LoadLibrary() failed for KroPlugin\\Broken.so\nfile too short", IDOK,
                          "LoadLibrary Failed!", MessageIcon::Information);
    testing::internal::CaptureStderr();
    start();
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Ge&neral", "Error", "Good.so", "Error"}));
    EXPECT_EQ(plugins.calls("MakeDlg").size(), 1u) << "start-up goes on with the other plug-ins";
    // Every file that did not load is told on standard error, with why.
    EXPECT_NE(told.find("kroveth: plug-in " + gameFolder() +
                        "/KroPlugin/Broken.so not loaded: file too short\n"),
              std::string::npos)
        << told;
    EXPECT_NE(
        told.find("kroveth: plug-in " + gameFolder() +
                  "/KroPlugin/Needs.so not loaded: undefined symbol: kro_test_missing_symbol\n"),
        std::string::npos)
        << told;
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(window->ExitCode(), 1);
}

TEST_F(PluginWindowTest, TheBoxOfALoadFailureSaysWhyOnItsSecondLine)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> make; // the file, below the game folder
        const char* reason;
    };
    const Case cases[] = {
        {"needs what is not there",
         [this](const std::string& file) { plugins.install(file, "needs_missing"); },
         "undefined symbol: kro_test_missing_symbol"},
        {"no ELF file",
         [this](const std::string& file) { dir.write("game/" + file, std::string(200, 'x')); },
         "invalid ELF header"},
    };
    for (const Case& c : cases) {
        const std::string file = "KroPlugin/Bad" + std::to_string(&c - cases) + ".so";
        c.make(file);
        expectApproval(file);
        desktop.expectMessage("LoadLibrary() failed for KroPlugin\\" + file.substr(10) + "\n" +
                                  c.reason,
                              IDOK, "LoadLibrary Failed!", MessageIcon::Information);
        restart();
        EXPECT_TRUE(desktop.done()) << c.what;
        window.reset();
        fs::remove(gameFolder() + "/" + file);
    }
}

} // namespace

namespace {

TEST_F(PluginWindowTest, AboutListsThePluginsDescriptionsInTabOrder)
{
    plugins.install("KroPlugin/A.so");
    plugins.install("KroPlugin/B.so", "no_info");
    plugins.control("KroPlugin/A.so info Adds bots\n");
    expectApproval("KroPlugin/A.so");
    expectApproval("KroPlugin/B.so");
    start();
    desktop.expectModal(IDD_ABOUT, [this](Dialog& about) {
        EXPECT_EQ(about.control(IDC_ABOUT_VERSION).text(), "Kroveth v0.8");
        desktop.expectModal(IDD_INSTALLED_PLUGINS, [](Dialog& list) {
            EXPECT_EQ(list.control(IDC_TEXT).text(), "Adds bots\r\n\r\n\r\n\r\n");
            press(list, IDOK);
        });
        press(about, IDC_ABOUT_PLUGIN_INFO);
        press(about, IDOK);
    });
    press(*window, IDC_ABOUT);
    EXPECT_TRUE(desktop.done());
}

} // namespace
