#include "options/options_sheet.h"

#include "options/options_ids.h"
#include "options/options_templates.h"
#include "platform/paths.h"
#include "platform/property_sheet.h"
#include "plugins/plugin_host.h"
#include "settings/settings_store.h"

#include "support/case_name.h"
#include "support/scripted_desktop.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

constexpr int kGeneral = 0;
constexpr int kConfig = 1;
constexpr int kPlugin = 2;

// The options each page writes, in the order it writes them.
// The master server only when it is set: the game's own default stays a default.
const std::vector<std::string> kGeneralKeys = {"DelAllMapFiles",  "ScanPak",       "PureConf",
                                               "AutoPromptCycle", "DeleteToTrash", "GameExe",
                                               "ServerExe",       "HomePath"};
const std::vector<std::string> kConfigKeys = {"IncAutoexecCommands", "AutoExecNewConfig",
                                              "CfgEditType", "CfgEditProgram"};
const std::vector<std::string> kPluginKeys = {"TabSortOrder"};

const std::string kFreshGeneralBytes = "[Options]\r\n"
                                       "DelAllMapFiles=1\r\n"
                                       "ScanPak=1\r\n"
                                       "PureConf=1\r\n"
                                       "AutoPromptCycle=1\r\n"
                                       "DeleteToTrash=1\r\n"
                                       "GameExe=quake3.exe\r\n"
                                       "ServerExe=\r\n"
                                       "HomePath=\r\n";

void clickTab(PropertySheet& sheet, int index)
{
    QTabBar* bar = sheet.tabControl().tabs();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Shows a page by clicking its tab, as a person does.
PropertyPage& showTab(PropertySheet& sheet, int index)
{
    clickTab(sheet, index);
    EXPECT_EQ(sheet.activeIndex(), index);
    return sheet.page(index);
}

bool isChecked(const Dialog& page, int id)
{
    return page.control<Button>(id).isChecked();
}

std::string text(const Dialog& page, int id)
{
    return page.control(id).text();
}

std::string makeProgram(const TempDir& dir, const std::string& name)
{
    std::string path = dir.write(name, "#!/bin/sh\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

class OptionsSheetTest : public ::testing::Test {
protected:
    TempDir dir;
    SettingsStore store{dir.path(), "kroveth.ini"};
    ScriptedDesktop desktop;
    std::string gameFolder = dir.makeDir("quake3");
    // The programs the General page's checks find in the game folder: the default one and an
    // engine's.
    std::string defaultProgram = makeProgram(dir, "quake3/quake3.exe");
    std::string client = makeProgram(dir, "quake3/ioquake3.x86_64");
    std::string server = makeProgram(dir, "quake3/ioq3ded");
    int hostClears = 0;
    int commandLineClears = 0;
    OptionsActions actions{[this] { ++hostClears; }, [this] { ++commandLineClears; }, gameFolder};

    // Runs the options sheet through ShowOptions, the script working it.
    bool run(std::function<void(PropertySheet&)> script, Dialog* owner = nullptr)
    {
        desktop.expectModal(IDD_OPTIONS_SHEET, [script](Dialog& d) {
            auto* sheet = dynamic_cast<PropertySheet*>(&d);
            ASSERT_NE(sheet, nullptr);
            script(*sheet);
        });
        return ShowOptions(desktop, store, owner, actions);
    }
    std::string perm() const { return dir.read("KrovethPerm.ini"); }
    std::string option(const std::string& key) const
    {
        return store.GetOptionString(key, "<none>");
    }
    std::string commandsPath() const { return gameFolder + "/KroAutoInc.kcg"; }
    bool commandsFileExists() const { return std::filesystem::exists(commandsPath()); }
};

// ---- the sheet ----------------------------------------------------------------------------------

TEST_F(OptionsSheetTest, ShowsThreePagesAndCreatesEachOnlyWhenItsTabIsFirstShown)
{
    static const DialogTemplate ownerTemplate{900, "Owner", 100, 40, DialogStyle::SystemMenu, {}};
    Dialog owner(ownerTemplate, desktop);
    owner.create();
    bool ok = run(
        [&owner](PropertySheet& s) {
            EXPECT_EQ(s.caption(), "Kroveth Options");
            EXPECT_EQ(s.window()->parentWidget(), owner.window()) << "the owner owns it";
            ASSERT_EQ(s.tabControl().count(), 3);
            EXPECT_EQ(s.tabControl().itemText(0), "General");
            EXPECT_EQ(s.tabControl().itemText(1), "Config");
            EXPECT_EQ(s.tabControl().itemText(2), "Plugin");
            // OK and Cancel, nothing else (no Apply, no Help).
            EXPECT_EQ(s.controls().size(), 3u);
            EXPECT_EQ(s.control(IDOK).text(), "OK");
            EXPECT_EQ(s.control(IDCANCEL).text(), "Cancel");

            EXPECT_EQ(s.activeIndex(), kGeneral);
            EXPECT_TRUE(s.page(kGeneral).isCreated());
            EXPECT_TRUE(s.page(kGeneral).window()->isVisible());
            EXPECT_FALSE(s.page(kConfig).isCreated());
            EXPECT_FALSE(s.page(kPlugin).isCreated());

            // The page lies in the tabs' frame under the row of tabs; the buttons under the frame.
            QRect frame = s.tabControl().widget()->geometry();
            QRect row = s.tabControl().tabs()->geometry().translated(frame.topLeft());
            QRect page = s.page(kGeneral).window()->geometry();
            EXPECT_TRUE(frame.contains(page));
            EXPECT_GT(page.top(), row.bottom());
            for (int id : {IDOK, IDCANCEL}) {
                QRect button = s.control(id).widget()->geometry();
                EXPECT_GT(button.top(), frame.bottom()) << id;
                EXPECT_TRUE(s.window()->rect().contains(button)) << id;
            }

            QWidget* general = s.page(kGeneral).window();
            showTab(s, kPlugin);
            EXPECT_TRUE(s.page(kPlugin).isCreated());
            EXPECT_FALSE(s.page(kConfig).isCreated()) << "a page is created only when shown";
            EXPECT_TRUE(s.page(kPlugin).window()->isVisible());
            EXPECT_FALSE(general->isVisible());
            EXPECT_EQ(s.page(kPlugin).window()->geometry(), page) << "every page in the same place";

            showTab(s, kConfig);
            EXPECT_TRUE(s.page(kConfig).isCreated());
            showTab(s, kGeneral);
            EXPECT_EQ(s.page(kGeneral).window(), general) << "shown again, not created again";
            EXPECT_TRUE(general->isVisible());
            EXPECT_FALSE(s.page(kConfig).window()->isVisible());
            press(s, IDCANCEL);
        },
        &owner);
    EXPECT_FALSE(ok);
}

TEST_F(OptionsSheetTest, CtrlTabAndCtrlPageKeysMoveBetweenThePagesAndWrap)
{
    run([](PropertySheet& s) {
        s.page(kGeneral).control(IDC_OPT_SCAN_PAK).setFocus();
        struct Step {
            int key;
            int modifiers;
            int page;
        };
        const Step steps[] = {
            {Qt::Key_Tab, Qt::ControlModifier, kConfig},
            {Qt::Key_PageDown, Qt::ControlModifier, kPlugin},
            {Qt::Key_Tab, Qt::ControlModifier, kGeneral},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, kPlugin},
            {Qt::Key_PageUp, Qt::ControlModifier, kConfig},
            {Qt::Key_PageUp, Qt::ControlModifier, kGeneral},
            {Qt::Key_PageUp, Qt::ControlModifier, kPlugin},
        };
        for (const Step& step : steps) {
            pressKey(s, step.key, step.modifiers);
            ASSERT_EQ(s.activeIndex(), step.page) << "key " << step.key;
            EXPECT_EQ(s.tabControl().currentIndex(), step.page) << "the tab follows";
            EXPECT_TRUE(s.page(step.page).window()->isVisible());
            EXPECT_TRUE(s.page(step.page).window()->isAncestorOf(QApplication::focusWidget()))
                << "the focus moves into the page shown";
        }
        // From inside the commands, which take Tab as text, too.
        showTab(s, kConfig);
        s.page(kConfig).control(IDC_OPT_COMMANDS).setFocus();
        pressKey(s, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(s.activeIndex(), kPlugin);
        EXPECT_EQ(s.page(kConfig).control(IDC_OPT_COMMANDS).text(), "");
        press(s, IDCANCEL);
    });
}

TEST_F(OptionsSheetTest, TabGoesFromTheTabsThroughThePageShownToTheButtons)
{
    run([](PropertySheet& s) {
        auto focused = [](const Dialog& d, int id) {
            return d.control(id).widget() == QApplication::focusWidget();
        };
        PropertyPage& general = s.page(kGeneral);
        s.tabControl().setFocus();
        pressKey(s, Qt::Key_Tab);
        EXPECT_TRUE(focused(general, IDC_OPT_DEL_MAP_FILES));
        general.control(IDC_OPT_BROWSER_MASTERS).setFocus(); // the page's last control
        pressKey(s, Qt::Key_Tab);
        EXPECT_TRUE(focused(s, IDOK));
        pressKey(s, Qt::Key_Tab);
        EXPECT_TRUE(focused(s, IDCANCEL));
        pressKey(s, Qt::Key_Tab);
        EXPECT_TRUE(s.tabControl().tabs()->hasFocus()) << "round to the tabs";
        pressKey(s, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(focused(s, IDCANCEL));
        pressKey(s, Qt::Key_Tab);
        pressKey(s, Qt::Key_Right);
        EXPECT_EQ(s.activeIndex(), kConfig) << "the arrow keys choose a page";
        EXPECT_TRUE(s.tabControl().tabs()->hasFocus());
        pressKey(s, Qt::Key_Left);
        EXPECT_EQ(s.activeIndex(), kGeneral);

        // A page created later takes the same place in the order, the hidden one none.
        PropertyPage& plugin = showTab(s, kPlugin);
        s.tabControl().setFocus();
        pressKey(s, Qt::Key_Tab);
        EXPECT_TRUE(focused(plugin, IDC_OPT_SORT_NONE));
        pressKey(s, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(s.tabControl().tabs()->hasFocus());
        plugin.control(IDC_OPT_SORT_CAPTION).setFocus();
        pressKey(s, Qt::Key_Tab);
        EXPECT_TRUE(focused(plugin, IDC_OPT_PLUGIN_LIST));
        pressKey(s, Qt::Key_Tab);
        EXPECT_TRUE(focused(s, IDOK)) << "Allow and Decline wait for a plug-in to act on";
        press(s, IDCANCEL);
    });
}

TEST_F(OptionsSheetTest, EnterIsOkUnlessAButtonOrTheCommandsHaveTheFocus)
{
    bool ok = run([this](PropertySheet& s) {
        PropertyPage& config = showTab(s, kConfig);
        auto* commands = static_cast<QPlainTextEdit*>(config.control(IDC_OPT_COMMANDS).widget());
        commands->setFocus();
        QTest::keyClicks(commands, QStringLiteral("bind x kill"));
        QTest::keyClick(commands, Qt::Key_Return);
        QTest::keyClicks(commands, QStringLiteral("bind y say hi"));
        EXPECT_FALSE(s.isEnded()) << "the commands take Enter as a new line";
        EXPECT_EQ(config.control(IDC_OPT_COMMANDS).text(), "bind x kill\r\nbind y say hi");

        PropertyPage& general = showTab(s, kGeneral);
        general.control(IDC_OPT_CLEAR_HOSTS).setFocus();
        desktop.expectMessage("Are you sure you want to clear the host name history?", IDNO);
        pressKey(s, Qt::Key_Return);
        EXPECT_FALSE(s.isEnded()) << "Enter presses the focused button";

        general.control(IDC_OPT_MASTER_SERVER).setFocus();
        pressKey(s, Qt::Key_Return);
        EXPECT_TRUE(s.isEnded());
        EXPECT_EQ(s.result(), IDOK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(option("MasterServer"), "<none>") << "the game's default is not stored";
    EXPECT_EQ(dir.read("quake3/KroAutoInc.kcg"), "bind x kill\r\nbind y say hi");
}

struct EndCase {
    const char* what;
    std::function<void(PropertySheet&)> end;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.what;
}

class OptionsSheetEndTest : public OptionsSheetTest,
                            public ::testing::WithParamInterface<EndCase> {};

TEST_P(OptionsSheetEndTest, ChangesOnEveryPageAreForgottenWithoutOK)
{
    bool ok = run([this](PropertySheet& s) {
        PropertyPage& general = s.page(kGeneral);
        press(general, IDC_OPT_DEL_MAP_FILES);
        typeInto(general, IDC_OPT_MASTER_SERVER, "master.example.org");
        PropertyPage& config = showTab(s, kConfig);
        press(config, IDC_OPT_INCLUDE_COMMANDS);
        press(config, IDC_OPT_EDITOR_PROGRAM);
        typeInto(config, IDC_OPT_COMMANDS, "seta r_mode 4");
        PropertyPage& plugin = showTab(s, kPlugin);
        press(plugin, IDC_OPT_SORT_CAPTION);
        plugin.control(IDC_OPT_SORT_CAPTION).setFocus();
        GetParam().end(s);
        EXPECT_TRUE(s.isEnded());
        EXPECT_EQ(s.result(), IDCANCEL);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(perm(), "");
    EXPECT_FALSE(commandsFileExists());
}

INSTANTIATE_TEST_SUITE_P(
    OptionsEnds, OptionsSheetEndTest,
    ::testing::Values(EndCase{"Cancel", [](PropertySheet& s) { press(s, IDCANCEL); }},
                      EndCase{"Escape", [](PropertySheet& s) { pressKey(s, Qt::Key_Escape); }},
                      EndCase{"close box", [](PropertySheet& s) { s.window()->close(); }}),
    CaseName{});

// ---- what the pages show and save ---------------------------------------------------------------

TEST_F(OptionsSheetTest, FreshSettingsShowTheDefaults)
{
    bool ok = run([](PropertySheet& s) {
        const PropertyPage& general = s.page(kGeneral);
        for (int id :
             {IDC_OPT_DEL_MAP_FILES, IDC_OPT_SCAN_PAK, IDC_OPT_PURE_CONFIRM, IDC_OPT_AUTO_CYCLE})
            EXPECT_TRUE(isChecked(general, id)) << id;
        EXPECT_FALSE(general.control(IDC_OPT_PURE_CONFIRM).isShown()) << "kept, not shown";
        EXPECT_EQ(text(general, IDC_OPT_GAME_PROGRAM), "quake3.exe");
        EXPECT_EQ(text(general, IDC_OPT_SERVER_PROGRAM), "");
        EXPECT_EQ(text(general, IDC_OPT_MASTER_SERVER), "master.ioquake3.org");

        const PropertyPage& config = showTab(s, kConfig);
        EXPECT_FALSE(isChecked(config, IDC_OPT_INCLUDE_COMMANDS));
        EXPECT_TRUE(isChecked(config, IDC_OPT_ASK_EXEC));
        EXPECT_TRUE(isChecked(config, IDC_OPT_EDITOR_DEFAULT));
        EXPECT_FALSE(isChecked(config, IDC_OPT_EDITOR_PROGRAM));
        EXPECT_EQ(text(config, IDC_OPT_EDITOR), "");
        EXPECT_EQ(text(config, IDC_OPT_COMMANDS), "");

        const PropertyPage& plugin = showTab(s, kPlugin);
        EXPECT_TRUE(isChecked(plugin, IDC_OPT_SORT_NONE));
        for (int id : {IDC_OPT_SORT_FILE_NAME, IDC_OPT_SORT_DIRECTORY, IDC_OPT_SORT_CAPTION})
            EXPECT_FALSE(isChecked(plugin, id)) << id;
        press(s, IDCANCEL);
    });
    EXPECT_FALSE(ok);
}

TEST_F(OptionsSheetTest, OkAtOnceWritesOnlyTheGeneralPage)
{
    EXPECT_TRUE(run([](PropertySheet& s) { press(s, IDOK); }));
    EXPECT_EQ(perm(), kFreshGeneralBytes);
    EXPECT_FALSE(commandsFileExists()) << "the Config page was never shown";
}

TEST_F(OptionsSheetTest, OkKeepsTheStoredValuesAndAddsAMissingPureConfAsOn)
{
    dir.write("KrovethPerm.ini", "[Options]\r\nScanPak=0\r\nTabSortOrder=2\r\nCfgEditType=1\r\n");
    EXPECT_TRUE(run([](PropertySheet& s) { press(s, IDOK); }));
    EXPECT_EQ(perm(), "[Options]\r\n"
                      "ScanPak=0\r\n"
                      "TabSortOrder=2\r\n"
                      "CfgEditType=1\r\n"
                      "DelAllMapFiles=1\r\n"
                      "PureConf=1\r\n"
                      "AutoPromptCycle=1\r\n"
                      "DeleteToTrash=1\r\n"
                      "GameExe=quake3.exe\r\n"
                      "ServerExe=\r\n"
                      "HomePath=\r\n");
}

TEST_F(OptionsSheetTest, TheMasterServerDefaultIsTheGamesOwnAndStaysADefault)
{
    actions.defaultMasterServer = "dpmaster.deathmask.net";
    EXPECT_TRUE(run([](PropertySheet& s) {
        EXPECT_EQ(text(s.page(kGeneral), IDC_OPT_MASTER_SERVER), "dpmaster.deathmask.net");
        press(s, IDOK);
    }));
    EXPECT_EQ(option("MasterServer"), "<none>");
}

TEST_F(OptionsSheetTest, StoredValuesAreShownAndStayWhatTheyWere)
{
    const std::string stored = "[Options]\r\n"
                               "DelAllMapFiles=0\r\n"
                               "ScanPak=0\r\n"
                               "PureConf=0\r\n"
                               "AutoPromptCycle=0\r\n"
                               "DeleteToTrash=0\r\n"
                               "GameExe=\r\n"
                               "ServerExe=" +
                               server +
                               "\r\n"
                               "MasterServer=master.example.org\r\n"
                               "HomePath=/srv/games/q3home\r\n"
                               "IncAutoexecCommands=1\r\n"
                               "AutoExecNewConfig=0\r\n"
                               "CfgEditType=1\r\n"
                               "CfgEditProgram=\"\"/usr/bin/my editor\" \"%1\"\"\r\n"
                               "TabSortOrder=3\r\n";
    dir.write("KrovethPerm.ini", stored);
    dir.write("quake3/KroAutoInc.kcg", "seta cl_run 1\nbind w +forward\n");
    bool ok = run([this](PropertySheet& s) {
        const PropertyPage& general = s.page(kGeneral);
        for (int id :
             {IDC_OPT_DEL_MAP_FILES, IDC_OPT_SCAN_PAK, IDC_OPT_PURE_CONFIRM, IDC_OPT_AUTO_CYCLE})
            EXPECT_FALSE(isChecked(general, id)) << id;
        EXPECT_EQ(text(general, IDC_OPT_GAME_PROGRAM), "") << "empty stays empty";
        EXPECT_EQ(text(general, IDC_OPT_SERVER_PROGRAM), server);
        EXPECT_EQ(text(general, IDC_OPT_MASTER_SERVER), "master.example.org");
        EXPECT_EQ(text(general, IDC_OPT_HOME_PATH), "/srv/games/q3home");

        const PropertyPage& config = showTab(s, kConfig);
        EXPECT_TRUE(isChecked(config, IDC_OPT_INCLUDE_COMMANDS));
        EXPECT_FALSE(isChecked(config, IDC_OPT_ASK_EXEC));
        EXPECT_FALSE(isChecked(config, IDC_OPT_EDITOR_DEFAULT));
        EXPECT_TRUE(isChecked(config, IDC_OPT_EDITOR_PROGRAM));
        EXPECT_EQ(text(config, IDC_OPT_EDITOR), "\"/usr/bin/my editor\" \"%1\"");
        EXPECT_EQ(text(config, IDC_OPT_COMMANDS), "seta cl_run 1\r\nbind w +forward\r\n");

        const PropertyPage& plugin = showTab(s, kPlugin);
        EXPECT_TRUE(isChecked(plugin, IDC_OPT_SORT_CAPTION));
        for (int id : {IDC_OPT_SORT_NONE, IDC_OPT_SORT_FILE_NAME, IDC_OPT_SORT_DIRECTORY})
            EXPECT_FALSE(isChecked(plugin, id)) << id;
        press(s, IDOK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(perm(), stored);
    EXPECT_EQ(dir.read("quake3/KroAutoInc.kcg"), "seta cl_run 1\nbind w +forward\n")
        << "unchanged commands are not written again";
}

TEST_F(OptionsSheetTest, EachRadioButtonStandsForItsStoredValue)
{
    struct Shown {
        const char* key;
        int value;
        int page;
        std::vector<int> group;
        int checked;
    };
    const std::vector<int> sort = {IDC_OPT_SORT_NONE, IDC_OPT_SORT_FILE_NAME,
                                   IDC_OPT_SORT_DIRECTORY, IDC_OPT_SORT_CAPTION};
    const std::vector<int> editor = {IDC_OPT_EDITOR_DEFAULT, IDC_OPT_EDITOR_PROGRAM};
    const Shown cases[] = {
        {"TabSortOrder", 0, kPlugin, sort, IDC_OPT_SORT_NONE},
        {"TabSortOrder", 1, kPlugin, sort, IDC_OPT_SORT_FILE_NAME},
        {"TabSortOrder", 2, kPlugin, sort, IDC_OPT_SORT_DIRECTORY},
        {"TabSortOrder", 3, kPlugin, sort, IDC_OPT_SORT_CAPTION},
        {"CfgEditType", 0, kConfig, editor, IDC_OPT_EDITOR_DEFAULT},
        {"CfgEditType", 1, kConfig, editor, IDC_OPT_EDITOR_PROGRAM},
    };
    for (const Shown& shown : cases) {
        store.SetOptionInt(shown.key, shown.value);
        run([&shown](PropertySheet& s) {
            const PropertyPage& page = showTab(s, shown.page);
            for (int id : shown.group)
                EXPECT_EQ(isChecked(page, id), id == shown.checked)
                    << shown.key << "=" << shown.value << ": " << id;
            press(s, IDCANCEL);
        });
    }
}

struct ChangeCase {
    const char* what;
    int page;
    std::function<void(PropertyPage&)> change;
    const char* key;
    const char* stored;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.what;
}

class OptionsSheetChangeTest : public OptionsSheetTest,
                               public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(OptionsSheetChangeTest, IsWrittenFromItsPageWithOnlyThePagesShown)
{
    const ChangeCase& change = GetParam();
    EXPECT_TRUE(run([&change](PropertySheet& s) {
        PropertyPage& page = change.page == kGeneral ? s.page(kGeneral) : showTab(s, change.page);
        change.change(page);
        press(s, IDOK);
    }));
    EXPECT_EQ(option(change.key), change.stored);
    std::set<std::string> written;
    auto add = [&written](const std::vector<std::string>& keys) {
        written.insert(keys.begin(), keys.end());
    };
    add(kGeneralKeys);
    if (change.page == kConfig)
        add(kConfigKeys);
    if (change.page == kPlugin)
        add(kPluginKeys);
    for (const auto* keys : {&kGeneralKeys, &kConfigKeys, &kPluginKeys})
        for (const std::string& key : *keys)
            EXPECT_EQ(option(key) != "<none>", written.count(key) == 1) << key;
}

std::function<void(PropertyPage&)> clicking(int id)
{
    return [id](PropertyPage& page) { press(page, id); };
}

std::function<void(PropertyPage&)> typing(int id, std::string text)
{
    return [id, text](PropertyPage& page) { typeInto(page, id, text); };
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionsSheetChangeTest,
    ::testing::Values(
        ChangeCase{"DelAllMapFiles off", kGeneral, clicking(IDC_OPT_DEL_MAP_FILES),
                   "DelAllMapFiles", "0"},
        ChangeCase{"ScanPak off", kGeneral, clicking(IDC_OPT_SCAN_PAK), "ScanPak", "0"},
        ChangeCase{"AutoPromptCycle off", kGeneral, clicking(IDC_OPT_AUTO_CYCLE), "AutoPromptCycle",
                   "0"},
        ChangeCase{"GameExe", kGeneral, typing(IDC_OPT_GAME_PROGRAM, "ioquake3.x86_64"), "GameExe",
                   "ioquake3.x86_64"},
        ChangeCase{"GameExe emptied", kGeneral, typing(IDC_OPT_GAME_PROGRAM, ""), "GameExe", ""},
        ChangeCase{"ServerExe", kGeneral, typing(IDC_OPT_SERVER_PROGRAM, "ioq3ded"), "ServerExe",
                   "ioq3ded"},
        ChangeCase{"MasterServer", kGeneral, typing(IDC_OPT_MASTER_SERVER, "master.example.org"),
                   "MasterServer", "master.example.org"},
        ChangeCase{"HomePath", kGeneral, typing(IDC_OPT_HOME_PATH, "/home/p/.openarena"),
                   "HomePath", "/home/p/.openarena"},
        ChangeCase{"IncAutoexecCommands on", kConfig, clicking(IDC_OPT_INCLUDE_COMMANDS),
                   "IncAutoexecCommands", "1"},
        ChangeCase{"AutoExecNewConfig off", kConfig, clicking(IDC_OPT_ASK_EXEC),
                   "AutoExecNewConfig", "0"},
        ChangeCase{"CfgEditType program", kConfig, clicking(IDC_OPT_EDITOR_PROGRAM), "CfgEditType",
                   "1"},
        ChangeCase{"CfgEditProgram", kConfig, typing(IDC_OPT_EDITOR, "mousepad %1"),
                   "CfgEditProgram", "mousepad %1"},
        ChangeCase{"TabSortOrder file name", kPlugin, clicking(IDC_OPT_SORT_FILE_NAME),
                   "TabSortOrder", "1"},
        ChangeCase{"TabSortOrder directory", kPlugin, clicking(IDC_OPT_SORT_DIRECTORY),
                   "TabSortOrder", "2"},
        ChangeCase{"TabSortOrder caption", kPlugin, clicking(IDC_OPT_SORT_CAPTION), "TabSortOrder",
                   "3"},
        ChangeCase{"TabSortOrder back to none", kPlugin,
                   [](PropertyPage& page) {
                       press(page, IDC_OPT_SORT_CAPTION);
                       press(page, IDC_OPT_SORT_NONE);
                   },
                   "TabSortOrder", "0"}),
    CaseName{});

TEST_F(OptionsSheetTest, GroupBoxesLetTheMouseThroughToTheControlsTheyFrame)
{
    run([](PropertySheet& s) {
        // The check boxes come before their group boxes, which lie over them.
        Control& scanPak = s.page(kGeneral).control(IDC_OPT_SCAN_PAK);
        QWidget* box = scanPak.widget();
        QPoint at = box->mapTo(s.window(), QPoint(8, box->height() / 2));
        QTest::mouseClick(s.window()->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(static_cast<Button&>(scanPak).isChecked());
        press(s, IDCANCEL);
    });
}

// ---- the buttons of the pages -------------------------------------------------------------------

struct ClearCase {
    const char* what;
    int button;
    const char* question;
    const char* caption;
    int answer;
    int hostClears;
    int commandLineClears;
};

void PrintTo(const ClearCase& c, std::ostream* os)
{
    *os << c.what;
}

class OptionsSheetClearTest : public OptionsSheetTest,
                              public ::testing::WithParamInterface<ClearCase> {};

TEST_P(OptionsSheetClearTest, AsksAndClearsAtOnceWhateverTheSheetEndsWith)
{
    const ClearCase& clear = GetParam();
    bool ok = run([&](PropertySheet& s) {
        desktop.expectMessage(clear.question, clear.answer, clear.caption, MessageIcon::Question);
        press(s.page(kGeneral), clear.button);
        EXPECT_EQ(desktop.messages.back().buttons, MessageButtons::YesNo);
        EXPECT_EQ(hostClears, clear.hostClears) << "before the sheet ends";
        EXPECT_EQ(commandLineClears, clear.commandLineClears);
        press(s, IDCANCEL);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(hostClears, clear.hostClears);
    EXPECT_EQ(commandLineClears, clear.commandLineClears);
    EXPECT_EQ(perm(), "");
}

INSTANTIATE_TEST_SUITE_P(
    OptionsClears, OptionsSheetClearTest,
    ::testing::Values(ClearCase{"host names yes", IDC_OPT_CLEAR_HOSTS,
                                "Are you sure you want to clear the host name history?",
                                "Clear Host Name History?", IDYES, 1, 0},
                      ClearCase{"host names no", IDC_OPT_CLEAR_HOSTS,
                                "Are you sure you want to clear the host name history?",
                                "Clear Host Name History?", IDNO, 0, 0},
                      ClearCase{"command lines yes", IDC_OPT_CLEAR_COMMAND_LINES,
                                "Are you sure you want to clear the command line history?",
                                "Clear Command Line History?", IDYES, 0, 1},
                      ClearCase{"command lines no", IDC_OPT_CLEAR_COMMAND_LINES,
                                "Are you sure you want to clear the command line history?",
                                "Clear Command Line History?", IDNO, 0, 0}),
    CaseName{});

TEST_F(OptionsSheetTest, ConfigEditorButtonFillsTheQuotedProgramAndTheFileMark)
{
    bool ok = run([this](PropertySheet& s) {
        PropertyPage& config = showTab(s, kConfig);
        desktop.expectFile("/opt/My Editor/bin/edit");
        press(config, IDC_OPT_EDITOR_BROWSE);
        EXPECT_EQ(text(config, IDC_OPT_EDITOR), "\"/opt/My Editor/bin/edit\" \"%1\"");
        const FileChoice& choice = desktop.fileChoices.back();
        EXPECT_EQ(choice.kind, FileChoice::Kind::Open);
        EXPECT_EQ(choice.title, "Select Config Editor");
        ASSERT_EQ(choice.filters.size(), 2u);
        EXPECT_EQ(choice.filters[0].pattern, "*") << "programs have no extension";
        EXPECT_EQ(choice.filters[1].description, "All Files (*.*)");
        EXPECT_EQ(choice.filters[1].pattern, "*");

        desktop.expectFile(std::nullopt);
        press(config, IDC_OPT_EDITOR_BROWSE);
        EXPECT_EQ(text(config, IDC_OPT_EDITOR), "\"/opt/My Editor/bin/edit\" \"%1\"")
            << "a cancelled choice";

        // The field stays editable whichever button is chosen.
        for (int radio : {IDC_OPT_EDITOR_DEFAULT, IDC_OPT_EDITOR_PROGRAM}) {
            press(config, radio);
            EXPECT_TRUE(config.control(IDC_OPT_EDITOR).isEnabled()) << radio;
        }
        press(s, IDOK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(option("CfgEditProgram"), "\"/opt/My Editor/bin/edit\" \"%1\"");
    EXPECT_EQ(option("CfgEditType"), "1");
}

TEST_F(OptionsSheetTest, ProgramButtonsNameAProgramOfTheGameFolderAlone)
{
    struct Button {
        int button;
        int field;
        const char* title;
        const char* key;
    };
    const Button buttons[] = {
        {IDC_OPT_GAME_PROGRAM_BROWSE, IDC_OPT_GAME_PROGRAM, "Select Game Program", "GameExe"},
        {IDC_OPT_SERVER_PROGRAM_BROWSE, IDC_OPT_SERVER_PROGRAM, "Select Server Program",
         "ServerExe"},
    };
    struct Choice {
        std::string chosen;
        std::string shown;
    };
    const std::string elsewhere = makeProgram(dir, "usr/games/quake 3/ioq3");
    const std::string below = makeProgram(dir, "quake3/bin/q3");
    const Choice choices[] = {{client, "ioquake3.x86_64"}, {elsewhere, elsewhere}, {below, below}};
    for (const Button& button : buttons) {
        for (const Choice& choice : choices) {
            run([&](PropertySheet& s) {
                desktop.expectFile(choice.chosen);
                press(s.page(kGeneral), button.button);
                const FileChoice& asked = desktop.fileChoices.back();
                EXPECT_EQ(asked.title, button.title);
                EXPECT_EQ(asked.kind, FileChoice::Kind::Open);
                EXPECT_EQ(asked.initialFolder, gameFolder);
                EXPECT_EQ(text(s.page(kGeneral), button.field), choice.shown);
                press(s, IDOK);
            });
            EXPECT_EQ(option(button.key), choice.shown);
        }
    }
}

TEST_F(OptionsSheetTest, HomeFolderButtonOpensInTheFolderShown)
{
    std::string shown = dir.makeDir("home/.q3a");
    std::string chosen = dir.makeDir("home/.openarena");
    bool ok = run([&](PropertySheet& s) {
        PropertyPage& general = s.page(kGeneral);
        typeInto(general, IDC_OPT_HOME_PATH, shown);
        desktop.expectFolder(chosen);
        press(general, IDC_OPT_HOME_PATH_BROWSE);
        EXPECT_EQ(desktop.folderTitles.back(), "Select the Game's Home Folder");
        EXPECT_EQ(desktop.folderStarts.back(), shown);
        EXPECT_EQ(text(general, IDC_OPT_HOME_PATH), chosen);

        desktop.expectFolder(std::nullopt);
        press(general, IDC_OPT_HOME_PATH_BROWSE);
        EXPECT_EQ(desktop.folderStarts.back(), chosen);
        EXPECT_EQ(text(general, IDC_OPT_HOME_PATH), chosen) << "a cancelled choice";
        press(s, IDOK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(option("HomePath"), chosen);
}

// ---- the standard commands ----------------------------------------------------------------------

TEST_F(OptionsSheetTest, CommandsAreLoadedFromAndSavedToTheGameFolder)
{
    dir.write("quake3/KroAutoInc.kcg", "seta cl_run 1\r\n");
    bool ok = run([](PropertySheet& s) {
        PropertyPage& config = showTab(s, kConfig);
        EXPECT_EQ(text(config, IDC_OPT_COMMANDS), "seta cl_run 1\r\n");
        auto* commands = static_cast<QPlainTextEdit*>(config.control(IDC_OPT_COMMANDS).widget());
        commands->setFocus();
        commands->moveCursor(QTextCursor::End);
        QTest::keyClicks(commands, QStringLiteral("seta com_maxfps 125"));
        QTest::keyClick(commands, Qt::Key_Return);
        press(s, IDOK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dir.read("quake3/KroAutoInc.kcg"), "seta cl_run 1\r\nseta com_maxfps 125\r\n");
}

TEST_F(OptionsSheetTest, CommandsThatCannotBeSavedAreReportedAndTheOptionsSavedAnyway)
{
    actions.gameFolder = dir.file("no such folder");
    store.SetOptionString("GameExe", defaultProgram);
    bool ok = run([this](PropertySheet& s) {
        PropertyPage& config = showTab(s, kConfig);
        typeInto(config, IDC_OPT_COMMANDS, "bind x kill");
        press(config, IDC_OPT_INCLUDE_COMMANDS);
        desktop.expectMessage("The standard commands could not be saved to " +
                                  dir.file("no such folder") + "/KroAutoInc.kcg.",
                              IDOK, "Commands Not Saved", MessageIcon::Warning);
        press(s, IDOK);
        EXPECT_TRUE(desktop.messages.empty()) << "told once the sheet has closed";
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(option("IncAutoexecCommands"), "1");
    EXPECT_EQ(option("ScanPak"), "1");
}

// ---- values that cannot be stored ---------------------------------------------------------------

struct RefusedCase {
    const char* what;
    int field;
    const char* key;
    const char* named; // how the message names the field
    const char* value;
    int shownPage;     // the page shown when OK is pressed
    const char* fixed; // the value typed in its place, which is taken
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.what;
}

class OptionsSheetRefusedTest : public OptionsSheetTest,
                                public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(OptionsSheetRefusedTest, IsRefusedOnOkAndTheSheetStaysOpenOnIt)
{
    const RefusedCase& refused = GetParam();
    bool ok = run([&](PropertySheet& s) {
        PropertyPage& general = s.page(kGeneral);
        // A line break cannot be typed into the field, but a chosen file's name may hold one.
        if (std::string_view(refused.value).find('\n') == std::string_view::npos)
            typeInto(general, refused.field, refused.value);
        else
            general.control(refused.field).setText(refused.value);
        if (refused.shownPage != kGeneral)
            showTab(s, refused.shownPage);
        desktop.expectMessage(
            std::string(refused.named) +
                " may not hold a double quote, a line break or a NUL character: the "
                "game would take it as the end of the value.\n\nPlease correct it.",
            IDOK, "Value Not Allowed", MessageIcon::Warning);
        press(s, IDOK);
        EXPECT_FALSE(s.isEnded());
        EXPECT_EQ(s.activeIndex(), kGeneral) << "the page with the value is shown";
        EXPECT_TRUE(general.control(refused.field).hasFocus());
        EXPECT_EQ(perm(), "") << "nothing is written yet";

        typeInto(general, refused.field, refused.fixed);
        press(s, IDOK);
        EXPECT_TRUE(s.isEnded());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(option(refused.key), refused.fixed);
}

INSTANTIATE_TEST_SUITE_P(
    OptionsRefused, OptionsSheetRefusedTest,
    ::testing::Values(
        RefusedCase{"quote in the master server", IDC_OPT_MASTER_SERVER, "MasterServer",
                    "The master server", "master\".example.org", kGeneral, "fine"},
        RefusedCase{"line break in the master server", IDC_OPT_MASTER_SERVER, "MasterServer",
                    "The master server", "master\nexample", kGeneral, "fine"},
        RefusedCase{"quote in the game program", IDC_OPT_GAME_PROGRAM, "GameExe",
                    "The game program", "ioq3\" +exec evil", kGeneral, "ioquake3.x86_64"},
        RefusedCase{"quote in the server program", IDC_OPT_SERVER_PROGRAM, "ServerExe",
                    "The server program", "ioq3ded\" +exec evil", kGeneral, "ioq3ded"},
        RefusedCase{"quote while another page is shown", IDC_OPT_MASTER_SERVER, "MasterServer",
                    "The master server", "a\"b", kPlugin, "fine"}),
    CaseName{});

// ---- programs that cannot be started ------------------------------------------------------------

struct MissingProgramCase {
    const char* what;
    int field;
    const char* key;
    // Typed into the field: a name in the game folder, or with a '/' a path in the temporary
    // folder; the message names it in the game folder, or as that path.
    const char* value;
    const char* problem; // the message after the path
    const char* caption;
    int shownPage; // the page shown when OK is pressed
};

void PrintTo(const MissingProgramCase& c, std::ostream* os)
{
    *os << c.what;
}

class OptionsSheetProgramTest : public OptionsSheetTest,
                                public ::testing::WithParamInterface<MissingProgramCase> {};

TEST_P(OptionsSheetProgramTest, ProgramThatCannotBeStartedIsRefusedOnOk)
{
    const MissingProgramCase& c = GetParam();
    dir.write("quake3/README", "not a program");
    dir.makeDir("quake3/baseq3");
    bool absolute = std::string_view(c.value).find('/') != std::string_view::npos;
    std::string value = absolute ? dir.file(c.value) : c.value;
    std::string named = absolute ? value : gameFolder + "/" + value;
    std::string kind = c.field == IDC_OPT_GAME_PROGRAM ? "The game " : "The server ";
    bool ok = run([&](PropertySheet& s) {
        PropertyPage& general = s.page(kGeneral);
        typeInto(general, c.field, value);
        if (c.shownPage != kGeneral)
            showTab(s, c.shownPage);
        desktop.expectMessage(kind + "program " + named + c.problem, IDOK, c.caption,
                              MessageIcon::Warning);
        press(s, IDOK);
        EXPECT_FALSE(s.isEnded());
        EXPECT_EQ(s.activeIndex(), kGeneral) << "the page with the program is shown";
        EXPECT_TRUE(general.control(c.field).hasFocus());
        auto* edit = qobject_cast<QLineEdit*>(general.control(c.field).widget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->selectedText().toStdString(), value) << "selected, to be typed over";
        EXPECT_EQ(perm(), "") << "nothing is written yet";

        typeInto(general, c.field, "");
        press(s, IDOK);
        EXPECT_TRUE(s.isEnded()) << "an empty field stands for the default program";
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(option(c.key), "");
}

INSTANTIATE_TEST_SUITE_P(
    OptionsPrograms, OptionsSheetProgramTest,
    ::testing::Values(
        MissingProgramCase{"missing game program", IDC_OPT_GAME_PROGRAM, "GameExe", "ioq3.x86_64",
                           " does not exist.", "Game Program Not Found", kGeneral},
        MissingProgramCase{"missing game program by its path", IDC_OPT_GAME_PROGRAM, "GameExe",
                           "lib/ioquake3/ioquake3", " does not exist.", "Game Program Not Found",
                           kGeneral},
        MissingProgramCase{"game program that cannot be run", IDC_OPT_GAME_PROGRAM, "GameExe",
                           "README", " cannot be run.", "Game Program Not Found", kGeneral},
        MissingProgramCase{"folder as the game program", IDC_OPT_GAME_PROGRAM, "GameExe", "baseq3",
                           " cannot be run.", "Game Program Not Found", kConfig},
        MissingProgramCase{"missing server program", IDC_OPT_SERVER_PROGRAM, "ServerExe",
                           "openarena-server", " does not exist.", "Server Program Not Found",
                           kGeneral},
        MissingProgramCase{"server program that cannot be run", IDC_OPT_SERVER_PROGRAM, "ServerExe",
                           "quake3/README", " cannot be run.", "Server Program Not Found",
                           kPlugin}),
    CaseName{});

TEST_F(OptionsSheetTest, ProgramsAreLookedForWithoutCaseInTheGameFolderTheSheetWasGiven)
{
    bool ok = run([](PropertySheet& s) {
        typeInto(s.page(kGeneral), IDC_OPT_GAME_PROGRAM, "IOQuake3.X86_64");
        typeInto(s.page(kGeneral), IDC_OPT_SERVER_PROGRAM, "IOQ3DED");
        press(s, IDOK);
        EXPECT_TRUE(s.isEnded());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(option("GameExe"), "IOQuake3.X86_64");
    EXPECT_EQ(option("ServerExe"), "IOQ3DED");

    actions.gameFolder = dir.makeDir("openarena");
    run([this](PropertySheet& s) {
        desktop.expectMessage("The game program " + dir.file("openarena") +
                                  "/IOQuake3.X86_64 does not exist.",
                              IDOK, "Game Program Not Found");
        press(s, IDOK);
        EXPECT_FALSE(s.isEnded()) << "another game folder, without that program";
        press(s, IDCANCEL);
    });
}

// ---- the plug-ins found -------------------------------------------------------------------------

// The Plugin page with plug-in files in the game folder, which is the current directory as it is
// while the launcher runs: one allowed, one declined, one changed since it was allowed, one never
// asked about and one that cannot be read. The search finds the declined one twice (a mod in the
// list twice).
class OptionsPluginPageTest : public OptionsSheetTest {
protected:
    OptionsPluginPageTest() : m_previous(platform::currentDirectory())
    {
        platform::changeDirectory(gameFolder);
        PluginApprovals approvals(store);
        approvals.Remember(allowed, install(allowed, "allowed build"), true);
        approvals.Remember(declined, install(declined, "declined build"), false);
        approvals.Remember(changed, install(changed, "first build"), true);
        install(changed, "second build");
        install(fresh, "fresh build");
        found = {declined, allowed, changed, fresh, pipe, declined};
        EXPECT_EQ(::mkfifo((gameFolder + "/KroPlugin/Pipe.so").c_str(), 0600), 0);
        actions.findPluginFiles = [this] { return found; };
        stored = perm();
    }
    ~OptionsPluginPageTest() override { platform::changeDirectory(m_previous); }

    // Writes a plug-in file found by `relative`; its hash.
    std::string install(const std::string& relative, const std::string& bytes)
    {
        dir.write("quake3/" + platform::displayPath(relative), bytes);
        return PluginApprovals::Hash(relative);
    }
    PluginApprovals::Decision decision(const std::string& relative)
    {
        return PluginApprovals(store).Lookup(relative, PluginApprovals::Hash(relative));
    }
    static ListView& list(Dialog& page) { return page.control<ListView>(IDC_OPT_PLUGIN_LIST); }
    static std::vector<std::pair<std::string, std::string>> rows(Dialog& page)
    {
        std::vector<std::pair<std::string, std::string>> shown;
        for (int row = 0; row < list(page).count(); ++row)
            shown.emplace_back(list(page).itemText(row, 0), list(page).itemText(row, 1));
        return shown;
    }

    const std::string allowed = "KroPlugin\\Allowed.so";
    const std::string declined = "osp\\KroDeclined.so";
    const std::string changed = "KroPlugin\\Changed.so";
    const std::string fresh = "KroPlugin\\New.so";
    const std::string pipe = "KroPlugin\\Pipe.so";
    std::vector<std::string> found;
    std::string stored; // the permanent settings before the sheet

private:
    std::string m_previous;
};

TEST_F(OptionsPluginPageTest, ListsEveryFileFoundOnceWithWhatWasDecidedForIt)
{
    run([this](PropertySheet& s) {
        PropertyPage& page = showTab(s, kPlugin);
        using Row = std::pair<std::string, std::string>;
        EXPECT_EQ(rows(page), (std::vector<Row>{{"osp/KroDeclined.so", "declined"},
                                                {"KroPlugin/Allowed.so", "allowed"},
                                                {"KroPlugin/Changed.so", "changed"},
                                                {"KroPlugin/New.so", "not asked yet"},
                                                {"KroPlugin/Pipe.so", "cannot be read"}}));
        EXPECT_EQ(text(page, IDC_OPT_PLUGIN_NOTE),
                  "Changes take effect the next time Kroveth starts.");
        EXPECT_EQ(text(page, IDC_OPT_PLUGIN_ALLOW), "&Allow");
        EXPECT_EQ(text(page, IDC_OPT_PLUGIN_DECLINE), "&Decline");

        // The buttons offer what the selected file does not have yet.
        struct Buttons {
            int row; // -1: none selected
            bool allow;
            bool decline;
        };
        const Buttons cases[] = {{-1, false, false}, {0, true, false}, {1, false, true},
                                 {2, true, true},    {3, true, true},  {4, false, false}};
        for (const Buttons& c : cases) {
            if (c.row >= 0)
                clickRow(page, IDC_OPT_PLUGIN_LIST, c.row);
            EXPECT_EQ(page.control(IDC_OPT_PLUGIN_ALLOW).isEnabled(), c.allow) << "row " << c.row;
            EXPECT_EQ(page.control(IDC_OPT_PLUGIN_DECLINE).isEnabled(), c.decline)
                << "row " << c.row;
        }
        press(s, IDCANCEL);
    });
}

class OptionsPluginDecisionTest : public OptionsPluginPageTest,
                                  public ::testing::WithParamInterface<bool> {};

TEST_P(OptionsPluginDecisionTest, AllowAndDeclineAreStoredOnOkOnly)
{
    const bool ok = GetParam();
    bool result = run([&](PropertySheet& s) {
        PropertyPage& page = showTab(s, kPlugin);
        struct Step {
            int row;
            int button;
            const char* shown;
        };
        const Step steps[] = {{0, IDC_OPT_PLUGIN_ALLOW, "allowed"},     // the declined one
                              {1, IDC_OPT_PLUGIN_DECLINE, "declined"},  // the allowed one
                              {2, IDC_OPT_PLUGIN_ALLOW, "allowed"},     // the changed one
                              {3, IDC_OPT_PLUGIN_DECLINE, "declined"}}; // the new one
        for (const Step& step : steps) {
            clickRow(page, IDC_OPT_PLUGIN_LIST, step.row);
            press(page, step.button);
            EXPECT_EQ(list(page).itemText(step.row, 1), step.shown) << "row " << step.row;
            EXPECT_FALSE(page.control(step.button).isEnabled()) << "done already";
        }
        EXPECT_EQ(perm(), stored) << "nothing is written before OK";
        press(s, ok ? IDOK : IDCANCEL);
    });
    EXPECT_EQ(result, ok);
    using D = PluginApprovals::Decision;
    if (!ok) {
        EXPECT_EQ(perm(), stored);
        return;
    }
    EXPECT_EQ(decision(declined), D::Allowed);
    EXPECT_EQ(decision(allowed), D::Denied);
    EXPECT_EQ(decision(changed), D::Allowed) << "for the bytes the file has now";
    EXPECT_EQ(decision(fresh), D::Denied);
    EXPECT_EQ(perm().find("Pipe"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OptionsPlugins, OptionsPluginDecisionTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& caseInfo) {
                             return caseInfo.param ? "Ok" : "Cancel";
                         });

TEST_F(OptionsPluginPageTest, ADecisionIsForTheBytesListedNotForAFileSwappedInAfterwards)
{
    run([this](PropertySheet& s) {
        PropertyPage& page = showTab(s, kPlugin);
        clickRow(page, IDC_OPT_PLUGIN_LIST, 3);
        press(page, IDC_OPT_PLUGIN_ALLOW);
        install(fresh, "something else");
        press(s, IDOK);
    });
    EXPECT_EQ(decision(fresh), PluginApprovals::Decision::Unknown)
        << "asked about at the next start";
}

// ---- tooltips and layout ------------------------------------------------------------------------

TEST_F(OptionsSheetTest, TooltipsExplainTheOptionsWithinTheirWidth)
{
    const char* const kServerTip =
        "The program a dedicated server is started with, such as ioq3ded or openarena-server. "
        "Left empty, the server program that belongs to the game program is used when there is "
        "one (ioquake3 \u2192 ioq3ded, openarena \u2192 openarena-server); otherwise the game "
        "program hosts the server itself.";
    struct Tip {
        int page;
        int id;
        const char* text; // nullptr: any text
    };
    const Tip tips[] = {
        {kGeneral, IDC_OPT_DEL_MAP_FILES,
         "Deletes the .nav, .map, etc files with the .bsp if they exist."},
        {kGeneral, IDC_OPT_SCAN_PAK,
         "Read the maps from the pak files as well as the maps dir. This will make Kroveth take "
         "longer to "
         "load the map names, but all your maps will be listed."},
        {kGeneral, IDC_OPT_GAME_PROGRAM, nullptr},
        {kGeneral, IDC_OPT_SERVER_PROGRAM, kServerTip},
        {kGeneral, IDC_OPT_SERVER_PROGRAM_LABEL, kServerTip},
        {kGeneral, IDC_OPT_SERVER_PROGRAM_BROWSE, nullptr},
        {kGeneral, IDC_OPT_MASTER_SERVER, nullptr},
        {kConfig, IDC_OPT_ASK_EXEC,
         "Ask to add 'exec <config name>' to the autoexec.cfg file in the dir the config was "
         "created."},
        {kConfig, IDC_OPT_EDITOR_DEFAULT,
         "Config (.cfg) files will be opened with the program that's associated with .cfg files."},
        {kConfig, IDC_OPT_EDITOR_PROGRAM,
         "Config (.cfg) files will be opened with whatever program you specify. %1 will be "
         "replaced with "
         "the config file name"},
        {kPlugin, IDC_OPT_SORT_NONE, "No sorting, plug-ins are listed in the order they are found"},
        {kPlugin, IDC_OPT_SORT_FILE_NAME,
         "Plug-ins are sorted by the file name, ie KroPluginA.dll will be before KroPluginB.dll"},
        {kPlugin, IDC_OPT_SORT_DIRECTORY,
         "Plug-ins are sorted by the directory they are in, so all plug ins for a mod will be "
         "together"},
        {kPlugin, IDC_OPT_SORT_CAPTION,
         "Plug-ins are sorted by the tab caption they have in Kroveth"},
    };
    run([&tips](PropertySheet& s) {
        for (const Tip& tip : tips) {
            s.setActivePage(tip.page);
            const Control& control = s.page(tip.page).control(tip.id);
            if (tip.text)
                EXPECT_EQ(control.toolTip(), tip.text) << tip.id;
            else
                EXPECT_GT(control.toolTip().size(), 20u) << tip.id;
            QFontMetrics metrics(control.widget()->font());
            for (const QString& line : control.widget()->toolTip().split(QLatin1Char('\n')))
                EXPECT_LE(metrics.horizontalAdvance(line), 250)
                    << tip.id << ": " << line.toStdString();
        }
        press(s, IDCANCEL);
    });
}

class OptionsLayoutTest : public ::testing::TestWithParam<int> {};

// What a control's text needs, for the kinds whose text must show.
QSize neededSize(const Control& control)
{
    QWidget* widget = control.widget();
    switch (control.kind()) {
    case ControlKind::GroupBox: {
        auto* box = static_cast<QGroupBox*>(widget);
        return {box->fontMetrics().horizontalAdvance(box->title()) + 16, 0};
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Label:
        return widget->sizeHint();
    case ControlKind::PushButton: {
        auto* button = static_cast<QAbstractButton*>(widget);
        QString label = button->text().remove(QLatin1Char('&'));
        return {button->fontMetrics().horizontalAdvance(label) + 8, button->fontMetrics().height()};
    }
    default:
        return {0, 0};
    }
}

TEST_P(OptionsLayoutTest, EveryPageFitsInTheSheetAndShowsItsTexts)
{
    ScriptedDesktop desktop;
    PropertyPage general(optionsGeneralTemplate(), desktop),
        config(optionsConfigTemplate(), desktop), plugin(optionsPluginTemplate(), desktop);
    PropertySheet sheet(IDD_OPTIONS_SHEET, "Kroveth Options", desktop);
    for (PropertyPage* page : {&general, &config, &plugin})
        sheet.addPage(*page);
    QFont font = QApplication::font();
    font.setPointSize(GetParam());
    sheet.setFont(font);
    sheet.create();
    QRect frame = sheet.tabControl().widget()->geometry();
    EXPECT_TRUE(sheet.window()->rect().contains(frame));
    for (int id : {IDOK, IDCANCEL})
        EXPECT_TRUE(sheet.window()->rect().contains(sheet.control(id).widget()->geometry())) << id;
    for (int i = 0; i < sheet.pageCount(); ++i) {
        ASSERT_TRUE(sheet.setActivePage(i));
        PropertyPage& page = sheet.page(i);
        EXPECT_TRUE(frame.contains(page.window()->geometry())) << page.title();
        QRect client = page.window()->rect();
        for (const auto& control : page.controls()) {
            QRect rect = control->widget()->geometry();
            std::string name = page.title() + " " + std::to_string(control->id());
            EXPECT_TRUE(client.contains(rect)) << name << " lies outside its page";
            if (!control->isShown())
                continue;
            QSize needed = neededSize(*control);
            EXPECT_LE(needed.width(), rect.width())
                << name << " is cut off at " << GetParam() << " pt";
            EXPECT_LE(needed.height(), rect.height())
                << name << " is cut off at " << GetParam() << " pt";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OptionsFonts, OptionsLayoutTest, ::testing::Values(8, 14));

} // namespace
