// What the window starts for the real engines: which program, and the settings the engine reads
// before it runs any script (base and home folder, dedicated mode, port).

#include "gametab/address_book.h"
#include "resources/ids.h"
#include "resources/menus.h"
#include "settings/settings_store.h"

#include "support/launcher_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class EngineLaunchTest : public LauncherFixture {
protected:
    CGameSettingsDlg& tab() { return window->m_gameTab; }
    // A runnable stand-in for a program of the engine.
    std::string program(const std::string& name)
    {
        dir.write(name, "#!/bin/sh\n");
        // The execute permission is what makes the file count as a program; a freshly written file
        // does not have it.
        fs::permissions(dir.file(name), fs::perms::owner_all);
        return dir.file(name);
    }
    void startWith(const std::string& gameExe)
    {
        // Has to be stored before start(), because start-up already checks the program named here.
        settings.SetOptionString("GameExe", gameExe);
        start();
        // Replaces the system's program folders with one inside the temporary folder, so a server
        // program installed on the machine running the tests cannot change which one is found.
        window->m_programFolders = [this] { return std::vector<std::string>{dir.file("system")}; };
        // The tests go on using the window after a launch, so a launch must not close it.
        window->control<Button>(IDC_EXIT_ON_LAUNCH).setChecked(false);
        typeInto(*window, IDC_MAP, "q3dm17");
    }
    void tick(int id, bool on = true) { tab().control<Button>(id).setChecked(on); }
    void dedicated() { tick(IDC_GT_DEDICATED); }
    std::string commandLine()
    {
        std::string out;
        // A refused build marks the test as failed but still returns the text. Some tests call
        // this just to have the script written and drop the result.
        EXPECT_TRUE(window->BuildCommandLine(out));
        return out;
    }
    // Launches and returns the program started, empty when none was.
    std::string launched()
    {
        // Forgets earlier starts, so a refused launch gives an empty string and not the program of
        // the launch before it. A test that expects a program queues expectStart() first.
        desktop.started.clear();
        press(*window, IDC_LAUNCH);
        return desktop.started.empty() ? std::string() : desktop.started.back().program;
    }
    // Holds for the baseq3 folder; a test that renames the base folder has to read the script from
    // there itself.
    std::string script() { return dir.read("game/baseq3/kro_bmap.cfg"); }
};

TEST_F(EngineLaunchTest, ADedicatedServerOfAClientProgramRunsOnItsServerProgram)
{
    // Client and server share the ending .x86_64: ioquake3.x86_64 leads to ioq3ded.x86_64. The
    // shell script test below has the same pair without an ending.
    std::string client = program("game/ioquake3.x86_64");
    std::string server = program("game/ioq3ded.x86_64");
    startWith("ioquake3.x86_64");
    dedicated();
    desktop.expectStart();
    EXPECT_EQ(launched(), server);
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +set dedicated 1 +map \"q3dm17\"");

    // The same window goes back to the client, so the program is chosen anew at each launch and
    // the server program is not stored as the game's program.
    tick(IDC_GT_DEDICATED, false);
    desktop.expectStart();
    EXPECT_EQ(launched(), client) << "a listen server is the client program";
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +map \"q3dm17\"");
}

TEST_F(EngineLaunchTest, TheShellScriptStartsTheProgramTheLaunchWould)
{
    program("game/ioquake3");
    std::string server = program("game/ioq3ded");
    startWith("ioquake3");
    dedicated();
    std::string script = dir.file("duel.sh");
    // Both answers are queued before the click, because the click runs through the menu and the
    // file dialog before it returns.
    desktop.expectMenu(ID_MAKE_BATCH_FILE).expectFile(script, 0);
    QWidget* button = window->control(IDC_LAUNCH).widget();
    // Clicks 4 pixels in from the right edge, on the part of the button that opens the menu; on a
    // button 100 pixels wide that is x = 96. A click in the middle would not test the menu.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, 4));
    EXPECT_NE(dir.read("duel.sh").find("exec '" + server + "' "), std::string::npos)
        << dir.read("duel.sh");
}

TEST_F(EngineLaunchTest, ThePackagedServerProgramIsFoundOnTheSystem)
{
    // The server program is not beside the client in packaged/, so it can be found only through
    // the program folders that startWith() points at system/.
    std::string server = program("system/openarena-server");
    startWith(program("packaged/openarena"));
    dedicated();
    tick(IDC_GT_PUBLIC);
    desktop.expectStart();
    EXPECT_EQ(launched(), server);
    // The blank after the 2 makes the search match the whole value. Public turns the dedicated
    // mode from 1 into 2.
    EXPECT_NE(commandLine().find("+set dedicated 2 "), std::string::npos)
        << "a public server announces itself";
}

TEST_F(EngineLaunchTest, OpenArenaAnnouncesItselfToItsOwnMasterServer)
{
    // Renamed before the start, since start-up settles the base folder. The program is still
    // quake3.exe, so it is the folder that makes the game OpenArena.
    fs::rename(dir.file("game/baseq3"), dir.file("game/baseoa"));
    startWith("quake3.exe");
    dedicated();
    tick(IDC_GT_PUBLIC);
    // Called for its side effect: it writes the script that is read next.
    commandLine();
    EXPECT_NE(
        dir.read("game/baseoa/kro_bmap.cfg").find("set sv_master2 \"dpmaster.deathmask.net\"\r\n"),
        std::string::npos);
}

TEST_F(EngineLaunchTest, OpenArenaIsCalledByItsName)
{
    fs::rename(dir.file("game/baseq3"), dir.file("game/baseoa"));
    startWith("quake3.exe");
    EXPECT_NE(
        window->control(IDC_LAUNCH).widget()->toolTip().toStdString().find("Launch OpenArena"),
        std::string::npos);
    Menu menu = LoadPopupMenu(IDR_CONFIG_MENU);
    window->BuildConfigMenus(menu, true);
    // The menu has a spelling of its own: the folder on disk is baseoa, yet the entry reads
    // BaseOA.
    EXPECT_EQ(menu.at(0).text, "BaseOA");
}

TEST_F(EngineLaunchTest, TheServerProgramOptionWins)
{
    // A rival in the game folder: without the option this would be a server program to find, so
    // the test shows that the named one is preferred.
    program("game/ioq3ded");
    std::string chosen = program("elsewhere/my-server");
    settings.SetOptionString("ServerExe", chosen);
    startWith("quake3.exe");
    dedicated();
    desktop.expectStart();
    EXPECT_EQ(launched(), chosen);
}

TEST_F(EngineLaunchTest, AProgramThatHostsItselfGetsTheModeOnItsCommandLine)
{
    startWith("quake3.exe");
    dedicated();
    desktop.expectStart();
    EXPECT_EQ(launched(), gameFolder() + "/quake3.exe");
    // The desktop gets separate arguments, not one line of text: seven entries here, and the
    // quotes that commandLine() puts around the script and the map are gone.
    EXPECT_EQ(desktop.started.back().arguments,
              (std::vector<std::string>{"+exec", "kro_bmap.cfg", "+set", "dedicated", "1", "+map",
                                        "q3dm17"}));
}

TEST_F(EngineLaunchTest, AClientWithoutItsServerProgramIsNeverStartedSilently)
{
    std::string client = program("game/openarena");
    startWith("openarena");
    dedicated();
    const std::string question = "openarena cannot host a dedicated server, and its server program "
                                 "(openarena-server) was not "
                                 "found beside it, on PATH, in /usr/games or in "
                                 "/usr/lib/ioquake3.\n\nName the server program "
                                 "on the options sheet (right-click the window, Options), or start "
                                 "a listen server, which you "
                                 "play on yourself.\n\nStart a listen server instead?";
    // No start is queued for this answer, in keeping with the empty result below.
    desktop.expectMessage(question, IDNO, "No Server Program", MessageIcon::Question);
    EXPECT_EQ(launched(), "") << "No starts nothing";

    // The question comes again at the next launch: the earlier No is not remembered.
    desktop.expectMessage(question, IDYES).expectStart();
    EXPECT_EQ(launched(), client);
    // Dedicated is still ticked, but the answer drops "+set dedicated 1" for this launch and
    // leaves four arguments.
    EXPECT_EQ(desktop.started.back().arguments,
              (std::vector<std::string>{"+exec", "kro_bmap.cfg", "+map", "q3dm17"}))
        << "Yes starts a listen server";
}

TEST_F(EngineLaunchTest, ThePortIsTheEnginesNetPortBeforeTheMap)
{
    startWith("quake3.exe");
    press(tab(), IDC_GT_USE_PORT);
    typeInto(tab(), IDC_GT_PORT, "27961");
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +set net_port 27961 +map \"q3dm17\"");
    EXPECT_NE(script().find("set port 27961\r\n"), std::string::npos)
        << "the script keeps its line";
    dedicated();
    EXPECT_EQ(commandLine(),
              "+exec \"kro_bmap.cfg\" +set dedicated 1 +set net_port 27961 +map \"q3dm17\"");

    // Of the mode, port and map set above, just the port survives for a client, joined to the
    // quoted address. The script is not run either.
    press(tab(), IDC_GT_CLIENT);
    typeInto(tab(), IDC_GT_HOST_NAME, "example.org");
    EXPECT_EQ(commandLine(), "+connect \"example.org\":27961") << "a client's port is the server's";
}

TEST_F(EngineLaunchTest, AProgramOutsideTheGameFolderIsToldWhereTheGameIs)
{
    std::string outside = program("bin/ioq3ded");
    // The blank in the folder name tests the quoting: the text needs quotes around it, while the
    // argument list further down keeps it as one entry without them.
    settings.SetOptionString("HomePath", dir.file("my home"));
    startWith(outside);
    typeInto(*window, IDC_GAME_DIR, "osp");
    EXPECT_EQ(commandLine(), "+set fs_basepath \"" + gameFolder() + "\" +set fs_homepath \"" +
                                 dir.file("my home") +
                                 "\" +set fs_game \"osp\" +exec \"kro_bmap.cfg\" +map \"q3dm17\"");
    desktop.expectStart();
    launched();
    // The first six entries are the two +set triples for base and home folder, which stand ahead
    // of the mod and the script.
    EXPECT_EQ(std::vector<std::string>(desktop.started.back().arguments.begin(),
                                       desktop.started.back().arguments.begin() + 6),
              (std::vector<std::string>{"+set", "fs_basepath", gameFolder(), "+set", "fs_homepath",
                                        dir.file("my home")}));
}

TEST_F(EngineLaunchTest, AProgramInsideTheGameFolderFindsItByItself)
{
    // The program lies in a subfolder, not directly in the game folder; being anywhere below it is
    // enough to leave out fs_basepath.
    startWith(program("game/bin/ioquake3"));
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +map \"q3dm17\"");
}

TEST_F(EngineLaunchTest, ExtraArgumentsWinOverTheScript)
{
    startWith("quake3.exe");
    typeInto(tab(), IDC_GT_TIME, "15");
    typeInto(tab(), IDC_GT_FRAG, "20");
    commandLine();
    // Taken while no extra arguments are set, as the measure for both comparisons below.
    const std::string untouched = script();
    ASSERT_NE(untouched.find("set timelimit 15\r\n"), std::string::npos);

    // Here timelimit is part of a file name after +exec and not a cvar being set, so the script
    // must keep its timelimit line.
    typeInto(*window, IDC_EXTRA_ARGS, "+set logfile 1 +exec timelimit.cfg");
    commandLine();
    EXPECT_EQ(script(), untouched)
        << "a script whose cvars the command line does not touch stays as it was";

    // Written in another case and with +seta on purpose: both still count as setting the cvar, and
    // the script has to give up its own line for it.
    typeInto(*window, IDC_EXTRA_ARGS, "+set TimeLimit 30 +seta fraglimit 40");
    EXPECT_EQ(commandLine(),
              "+exec \"kro_bmap.cfg\" +map \"q3dm17\" +set TimeLimit 30 +seta fraglimit 40");
    std::string expected = untouched;
    // Takes out each line with its line end, so no empty line is left behind. Both lines must be
    // present: erase() throws when find() comes back with npos.
    for (const char* line : {"set timelimit 15\r\n", "set fraglimit 20\r\n"})
        expected.erase(expected.find(line), std::string(line).size());
    EXPECT_EQ(script(), expected);
}

struct RefusedCase {
    const char* what;
    int field; // where the value is typed: a control of the tab or of the window
    bool onTab;
    const char* value;
    std::string message;
};

class RefusedValueTest : public EngineLaunchTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedValueTest, StopsTheLaunchWithFocusOnTheField)
{
    const RefusedCase& c = GetParam();
    startWith("quake3.exe");
    // The cast gives both branches the type Dialog&; without it the conditional has two unrelated
    // dialog classes to choose from and does not compile.
    Dialog& owner = c.onTab ? static_cast<Dialog&>(tab()) : *window;
    typeInto(owner, c.field, c.value);
    desktop.expectMessage(c.message, IDOK, "Value Not Allowed", MessageIcon::Error);
    EXPECT_EQ(launched(), "");
    // Asks the dialog for its own focus widget, which Qt keeps even while the window is not the
    // active one.
    EXPECT_EQ(owner.window()->focusWidget(), owner.control(c.field).widget()) << c.what;
}

// The common end of the messages; each case puts the name of its field in front.
const char* const kNotInServerInfo =
    " holds a semicolon or a backslash, which the game does not allow in a server's settings: it "
    "would drop the value.\n\nPlease correct it; the game was not started.";

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedValueTest,
    ::testing::Values(RefusedCase{"a host name with a semicolon", IDC_GT_HOST_NAME, true,
                                  "Frags; Fun", (std::string("The host name") + kNotInServerInfo)},
                      RefusedCase{"a host name with a backslash", IDC_GT_HOST_NAME, true, "a\\b",
                                  (std::string("The host name") + kNotInServerInfo)},
                      RefusedCase{"a map with a semicolon", IDC_MAP, false, "q3dm17;quit",
                                  (std::string("The map name") + kNotInServerInfo)},
                      RefusedCase{"a mod with a backslash", IDC_GAME_DIR, false, "os\\p",
                                  (std::string("The Game Dir name") + kNotInServerInfo)}));

TEST_F(EngineLaunchTest, SinglePlayerKeepsItsGameTypeAndIsNoDedicatedServer)
{
    startWith("quake3.exe");
    press(tab(), IDC_GT_SINGLE_PLAYER);
    // Replaces the map typed by startWith(). The ending .BSP is dropped whatever its case, and the
    // game type turns +map into +spmap.
    typeInto(*window, IDC_MAP, "q3dm17.BSP");
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +spmap \"q3dm17\"");
    tick(IDC_GT_CHEATS);
    EXPECT_EQ(commandLine(), "+exec \"kro_bmap.cfg\" +spdevmap \"q3dm17\"");

    dedicated();
    desktop.expectMessage(
        "A dedicated server cannot host Single Player: the game's dedicated server answers no one "
        "in "
        "that game type, so nobody could join it.\n\nChoose another game type, or untick Dedicated "
        "to play Single Player on your own computer.",
        IDOK, "Single Player Server", MessageIcon::Information);
    EXPECT_EQ(launched(), "");
}

TEST_F(EngineLaunchTest, AClientNeedsAnAddressNotAServerName)
{
    startWith("quake3.exe");
    press(tab(), IDC_GT_CLIENT);
    typeInto(tab(), IDC_GT_HOST_NAME, "Unnamed KroServer");
    desktop.expectMessage(
        "The host name \"Unnamed KroServer\" is not a server address: an address holds "
        "no blank.\n\nType the server's address (such as 192.168.1.5 or "
        "example.org:27961) or an alias from the address book; the game was not started.",
        IDOK, "Not A Server Address", MessageIcon::Error);
    EXPECT_EQ(launched(), "");
    EXPECT_EQ(tab().window()->focusWidget(), tab().control(IDC_GT_HOST_NAME).widget());

    // Saved while the window is already open, so the alias is found only if the address book is
    // looked up when the command line is built.
    SaveAddressBook(settings, {{"Unnamed KroServer", "10.0.0.7"}});
    EXPECT_EQ(commandLine(), "+connect \"10.0.0.7\"") << "an alias with a blank is fine";
}

} // namespace
