/*
 * Runs the window's start-up against game folders built in a temporary directory and checks which
 * folder, program and base folder it settles on. A good remembered folder and program are taken
 * without a question. Otherwise the search goes from the question about a broken program to the
 * installed engines and then to the folder question, and a chosen folder with data but no program
 * leads on to a program chooser. Those dialogs run inside start(), so the tests queue their
 * answers first and afterwards read the window, the stored options and what the desktop recorded.
 */
#include "platform/paths.h"
#include "resources/ids.h"

#include "support/case_name.h"
#include "support/launcher_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The window's start-up with the machine's installed engines replaced: none unless a test
// installs some in its temporary folder (bin/ as PATH, share/ for the data folders).
class GameFolderTest : public LauncherFixture {
protected:
    // Hides the fixture's own start(), because the engine search has to be replaced between
    // constructing the window and create(), which already looks for the game. A test may call it
    // again; the new window then takes the place of the old one.
    void start(std::string arguments = {})
    {
        window =
            std::make_unique<CLauncherDlg>(desktop, settings, std::move(arguments), dir.path());
        window->m_findEngines = [this] {
            // Counts the calls, so a test can tell "not looked for" from "looked for and none
            // found".
            ++engineSearches;
            return FindInstalledEngines(
                dir.file("bin"), {},
                {{"quake3", dir.file("share/quake3")}, {"openarena", dir.file("share/openarena")}});
        };
        window->create();
        // A cancelled question or a missing base folder ends the window inside create(), and then
        // there is nothing to show.
        if (!window->isEnded())
            showActive(*window);
    }
    // The default "(none)" lets a test tell an option that was never stored from one stored as an
    // empty text.
    std::string rememberedFolder() { return settings.GetOptionString("Q3Path", "(none)"); }
    std::string rememberedProgram() { return settings.GetOptionString("GameExe", "(none)"); }
    std::string installEngine(const std::string& name) { return program("bin/" + name); }
    std::string program(const std::string& name)
    {
        std::string path = dir.write(name, "#!/bin/sh\n");
        // Without the execute permission the file would be turned down as a program that cannot be
        // run.
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    // A game folder with the game's data and no program.
    std::string dataFolder(const std::string& name, const std::string& base = "baseq3")
    {
        // The map gives the folder real content: its name shows up in the map box, which tests
        // compare to see which folder was read.
        dir.write(name + "/" + base + "/maps/q3dm17.bsp", "IBSP");
        return dir.file(name);
    }
    // The program a launch of the window starts.
    std::string launchedProgram()
    {
        typeInto(*window, IDC_MAP, "q3dm17");
        // Keeps the window open, so that the test can go on checking it after the launch.
        window->control<Button>(IDC_EXIT_ON_LAUNCH).setChecked(false);
        desktop.expectStart();
        press(*window, IDC_LAUNCH);
        // Takes the latest start, as earlier ones are not cleared here. The result is the full
        // path even when GameExe holds a bare name.
        return desktop.started.empty() ? "(nothing)" : desktop.started.back().program;
    }
    std::string programMissing(const std::string& path)
    {
        return "The game program " + path + " does not exist.";
    }
    std::string programNotRunnable(const std::string& path)
    {
        return "The game program " + path + " cannot be run.";
    }
    void expectProgramChooser(const std::string& folder)
    {
        // A failed ASSERT leaves this helper but not the test that called it; it keeps back() from
        // being used on an empty list.
        ASSERT_FALSE(desktop.fileChoices.empty());
        const FileChoice& choice = desktop.fileChoices.back();
        EXPECT_EQ(choice.title, "Select Game Program");
        EXPECT_EQ(choice.kind, FileChoice::Kind::Open);
        EXPECT_EQ(choice.initialFolder, folder);
        // An ASSERT because the next two lines index the filters.
        ASSERT_EQ(choice.filters.size(), 2u) << "the options sheet's filters";
        EXPECT_EQ(choice.filters[0].pattern, "*");
        EXPECT_EQ(choice.filters[1].pattern, "*");
    }
    // The parameters hide the fixture's methods of the same names, so those cannot be called in
    // here.
    std::string offer(const std::string& program, const std::string& dataFolder)
    {
        return "Found " + program + " in " + dataFolder + ". Use it?";
    }
    std::vector<std::string> mapBox()
    {
        std::vector<std::string> out;
        QComboBox* box = combo(IDC_MAP);
        for (int i = 0; i < box->count(); ++i)
            out.push_back(box->itemText(i).toStdString());
        return out;
    }

    // Belongs to the test and not to the window, so it adds up over several start() calls.
    int engineSearches = 0;
};

TEST_F(GameFolderTest, RememberedFolderWithTheGameIsTakenWithoutAQuestion)
{
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->m_strGamePath, gameFolder());
    EXPECT_EQ(platform::currentDirectory(), gameFolder());
    // The base folder is kept in upper case, whatever its spelling on disk.
    EXPECT_EQ(window->m_strBaseDir, "BASEQ3");
}

TEST_F(GameFolderTest, FolderThatIsGoneBringsTheQuestionBack)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    // Queued before start(), because the question is asked during that call. The same holds for
    // the answers in the tests below.
    desktop.expectFolder(gameFolder());
    start();
    EXPECT_FALSE(window->isEnded());
    ASSERT_EQ(desktop.folderTitles.size(), 1u);
    EXPECT_EQ(desktop.folderTitles[0], "Select Quake3:Arena Folder");
    EXPECT_EQ(desktop.folderStarts[0], "") << "no folder to open in: the chooser's own start";
    EXPECT_EQ(rememberedFolder(), gameFolder()) << "the chosen folder, as the chooser gave it";
}

TEST_F(GameFolderTest, FolderWithoutTheGameIsRefusedUntilTheRightOne)
{
    settings.SetOptionString("Q3Path", dir.makeDir("empty"));
    dir.makeDir("games/maps");
    // The answers are used up in this order: a folder without the game, the message that refuses
    // it, and then the right folder when the question returns.
    desktop.expectFolder(dir.file("games/maps"))
        .expectMessage("Quake3:Arena not found in " + dir.file("games/maps"), IDOK,
                       "Quake3:Arena Not Found", MessageIcon::Information)
        .expectFolder(gameFolder());
    start();
    EXPECT_EQ(window->m_strGamePath, gameFolder());
    EXPECT_EQ(rememberedFolder(), gameFolder());
    // First in the remembered folder, then where the player looked last.
    EXPECT_EQ(desktop.folderStarts,
              (std::vector<std::string>{dir.file("empty"), dir.file("games/maps")}));
}

TEST_F(GameFolderTest, CancelClosesWithoutSavingAndKeepsTheRememberedFolder)
{
    // The folder does not exist, so the question has to come, and its cancellation is what ends
    // the run.
    settings.SetOptionString("Q3Path", dir.file("unplugged-disk"));
    desktop.expectFolder(std::nullopt);
    start("/go");
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(window->result(), IDCANCEL);
    EXPECT_EQ(rememberedFolder(), dir.file("unplugged-disk"))
        << "a cancelled question does not replace the remembered folder";
    EXPECT_FALSE(std::filesystem::exists(dir.file("config/Kroveth.ini"))) << "nothing saved";
    EXPECT_TRUE(desktop.started.empty()) << "and /go does nothing";
}

TEST_F(GameFolderTest, DemoVersionBaseFolder)
{
    std::filesystem::rename(dir.file("game/baseq3"), dir.file("game/demoq3"));
    start();
    EXPECT_EQ(window->m_strBaseDir, "DEMOQ3");
}

TEST_F(GameFolderTest, FullGameWinsOverTheDemo)
{
    // An empty demoq3 beside the full game; with both present, baseq3 is taken.
    dir.makeDir("game/demoq3");
    start();
    EXPECT_EQ(window->m_strBaseDir, "BASEQ3");
}

TEST_F(GameFolderTest, NoBaseFolderEndsTheRun)
{
    // Just the base folder goes and the game program stays, so the folder is not asked for again:
    // the run ends with an error message instead.
    std::filesystem::remove_all(dir.file("game/baseq3"));
    desktop.expectMessage("No base dir found (baseq3 or demoq3)", IDOK, "No Base Dir",
                          MessageIcon::Error);
    start("/go");
    EXPECT_TRUE(window->isEnded());
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("config/Kroveth.ini")));
}

TEST_F(GameFolderTest, ApplicationFileFolderIsUsedOnlyUntilTheOptionExists)
{
    // Takes away the stored options, so the folder can come only from the setting written in the
    // next line. Start-up then stores it as the option, which is used from there on.
    std::filesystem::remove(dir.file("config/KrovethPerm.ini"));
    settings.WriteSetting("Q3Path", gameFolder(), "Settings", "");
    start();
    EXPECT_EQ(window->m_strGamePath, gameFolder());
    EXPECT_EQ(rememberedFolder(), gameFolder());
}

TEST_F(GameFolderTest, GameProgramCanBeAnInstalledEngine)
{
    // Leaves the game folder with data but no program of its own. The full path in GameExe makes
    // up for it, so no question is asked.
    std::filesystem::remove(dir.file("game/quake3.exe"));
    std::string engine = dir.write("bin/ioquake3", "#!/bin/sh\n");
    std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
    settings.SetOptionString("GameExe", engine);
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->GameProgram(), engine);
}

TEST_F(GameFolderTest, GameProgramIsFoundWithoutCase)
{
    std::filesystem::rename(dir.file("game/quake3.exe"), dir.file("game/Quake3.EXE"));
    start();
    EXPECT_FALSE(window->isEnded());
}

TEST_F(GameFolderTest, InstalledEnginesAreNotLookedForWhileTheGameIsThere)
{
    // An engine with its data is on offer, so the count of 0 below means that the search was not
    // even made.
    installEngine("ioquake3");
    dir.makeDir("share/quake3/baseq3");
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(engineSearches, 0);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(GameFolderTest, InstalledEngineTakenWithYesBecomesTheGame)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    std::string engine = installEngine("ioquake3");
    // A map with another name than the one in the fixture's game folder, so the map box proves
    // that the engine's data folder is the one being read.
    dir.write("share/quake3/baseq3/maps/q3tourney2.bsp", "IBSP");
    std::string data = dir.file("share/quake3");
    desktop.expectMessage(offer(engine, data), IDYES, "Installed Game Found",
                          MessageIcon::Question);
    start();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(desktop.folderTitles.empty()) << "no folder question";
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->m_strGamePath, data);
    EXPECT_EQ(rememberedFolder(), data);
    EXPECT_EQ(rememberedProgram(), engine);
    EXPECT_EQ(window->GameProgram(), engine);
    EXPECT_EQ(platform::currentDirectory(), data);
    EXPECT_EQ(window->m_strBaseDir, "BASEQ3");
    EXPECT_EQ(mapBox(), std::vector<std::string>{"q3tourney2"});

    // The next run finds the game where the engine was taken from, without asking.
    window->FindGameFolder();
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(platform::currentDirectory(), data);
}

TEST_F(GameFolderTest, OpenArenaTakenWithYesHasItsOwnBaseFolder)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    std::string engine = installEngine("openarena");
    dir.write("share/openarena/baseoa/maps/oasago2.bsp", "IBSP");
    desktop.expectMessage(offer(engine, dir.file("share/openarena")), IDYES, "Installed Game Found",
                          MessageIcon::Question);
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(rememberedFolder(), dir.file("share/openarena"));
    EXPECT_EQ(rememberedProgram(), engine);
    // The base folder follows from the engine's data: baseoa here, where the ioquake3 test ends up
    // with BASEQ3.
    EXPECT_EQ(window->m_strBaseDir, "BASEOA");
    EXPECT_EQ(mapBox(), std::vector<std::string>{"oasago2"});
}

TEST_F(GameFolderTest, NoToTheInstalledEngineGoesOnToTheFolderQuestion)
{
    settings.SetOptionString("Q3Path", dir.makeDir("empty"));
    std::string engine = installEngine("ioquake3");
    dir.makeDir("share/quake3/baseq3");
    // The No to the engine does not end the search; the folder question follows it.
    desktop.expectMessage(offer(engine, dir.file("share/quake3")), IDNO, "Installed Game Found")
        .expectFolder(gameFolder());
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(desktop.folderTitles.size(), 1u);
    EXPECT_EQ(window->m_strGamePath, gameFolder());
    EXPECT_EQ(rememberedFolder(), gameFolder());
    EXPECT_EQ(rememberedProgram(), "(none)") << "the game's program is left alone";
    EXPECT_EQ(platform::currentDirectory(), gameFolder());
}

TEST_F(GameFolderTest, InstalledEnginesAreOfferedInTurn)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    // Installed before ioquake3 but offered after it, so the order of the offers does not follow
    // the order of installing.
    std::string openArena = installEngine("openarena");
    std::string ioquake3 = installEngine("ioquake3");
    dir.makeDir("share/quake3/baseq3");
    // The mixed case is deliberate: BaseOA has to count as the engine's data folder although the
    // usual spelling is baseoa.
    dir.makeDir("share/openarena/BaseOA");
    desktop.expectMessage(offer(ioquake3, dir.file("share/quake3")), IDNO)
        .expectMessage(offer(openArena, dir.file("share/openarena")), IDYES);
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(rememberedFolder(), dir.file("share/openarena"));
    EXPECT_EQ(rememberedProgram(), openArena);
    EXPECT_EQ(window->m_strBaseDir, "BASEOA");
}

TEST_F(GameFolderTest, NoToEveryEngineAndACancelledQuestionEndTheRun)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    // A dedicated server program on its own is offered as well, not just a client.
    std::string engine = installEngine("ioq3ded");
    dir.makeDir("share/quake3/baseq3");
    desktop.expectMessage(offer(engine, dir.file("share/quake3")), IDNO).expectFolder(std::nullopt);
    start("/go");
    EXPECT_TRUE(window->isEnded());
    EXPECT_EQ(window->result(), IDCANCEL);
    // Neither the refused engine nor the cancelled question may change what was remembered, so the
    // next run starts from the same state.
    EXPECT_EQ(rememberedFolder(), dir.file("gone"));
    EXPECT_EQ(rememberedProgram(), "(none)");
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(GameFolderTest, OpenArenaBaseFolder)
{
    fs::rename(dir.file("game/baseq3"), dir.file("game/baseoa"));
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->m_strBaseDir, "BASEOA");
    EXPECT_EQ(mapBox(), std::vector<std::string>{"q3dm17"});
}

TEST_F(GameFolderTest, OpenArenaBaseFolderIsFoundWithoutCase)
{
    // On a file system that tells upper from lower case, this is found only by a search that
    // ignores case.
    fs::rename(dir.file("game/baseq3"), dir.file("game/BaseOA"));
    start();
    EXPECT_FALSE(window->isEnded());
    EXPECT_EQ(window->m_strBaseDir, "BASEOA");
    EXPECT_EQ(mapBox(), std::vector<std::string>{"q3dm17"});
}

TEST_F(GameFolderTest, QuakeBaseFoldersWinOverOpenArenas)
{
    dir.makeDir("game/baseoa");
    start();
    EXPECT_EQ(window->m_strBaseDir, "BASEQ3");

    // With baseq3 gone, demoq3 and baseoa are left and demoq3 is taken. Together with the check
    // above this gives the order baseq3, demoq3, baseoa.
    fs::rename(dir.file("game/baseq3"), dir.file("game/demoq3"));
    window->FindGameFolder();
    EXPECT_EQ(window->m_strBaseDir, "DEMOQ3");
}

// ---- a folder with the game's data but not its program --------------------------------------

struct ProgramChoiceCase {
    // Label of the case, printed by PrintTo() in place of the raw bytes of the struct.
    const char* what;
    const char* baseFolder;
    const char* program; // chosen, inside the temporary folder
    const char* stored;  // GameExe afterwards; nullptr: the program's full path
    // The expected m_strBaseDir in upper case: a folder created as DemoQ3 gives DEMOQ3.
    const char* baseDir;
};

// GoogleTest finds this overload through the type of its argument, so it has to stay in the same
// namespace as the struct.
void PrintTo(const ProgramChoiceCase& c, std::ostream* os)
{
    *os << c.what;
}

class GameFolderProgramTest : public GameFolderTest,
                              public ::testing::WithParamInterface<ProgramChoiceCase> {};

TEST_P(GameFolderProgramTest, FolderWithTheGamesDataAsksForItsProgram)
{
    const ProgramChoiceCase& c = GetParam();
    settings.SetOptionString("Q3Path", dir.file("gone"));
    // Holds data but no program, unless the case places its program there; even then it has a name
    // that start-up does not take by itself, so the chooser comes up.
    std::string folder = dataFolder("ioq3", c.baseFolder);
    std::string chosen = program(c.program);
    desktop.expectFolder(folder).expectFile(chosen);
    start();
    ASSERT_FALSE(window->isEnded());
    expectProgramChooser(folder);
    EXPECT_TRUE(desktop.messages.empty()) << "no \"not found\" for a folder with the game's data";
    // A program directly in the folder is stored by its bare name, so ioq3/ioquake3.x86_64 becomes
    // ioquake3.x86_64. Elsewhere the full path is stored.
    EXPECT_EQ(rememberedProgram(), c.stored ? c.stored : chosen);
    EXPECT_EQ(rememberedFolder(), folder);
    EXPECT_EQ(platform::currentDirectory(), folder);
    EXPECT_EQ(window->m_strBaseDir, c.baseDir);
    EXPECT_EQ(launchedProgram(), chosen);
}

// The third case marks the border between name and path: ioq3/bin/q3 is below the chosen folder
// but not directly in it, so it is stored by its full path.
INSTANTIATE_TEST_SUITE_P(
    Programs, GameFolderProgramTest,
    ::testing::Values(ProgramChoiceCase{"in the folder by its name", "baseq3",
                                        "ioq3/ioquake3.x86_64", "ioquake3.x86_64", "BASEQ3"},
                      ProgramChoiceCase{"in a folder of its own by its path", "baseq3",
                                        "lib/ioquake3/ioquake3", nullptr, "BASEQ3"},
                      ProgramChoiceCase{"below the folder by its path", "DemoQ3", "ioq3/bin/q3",
                                        nullptr, "DEMOQ3"},
                      ProgramChoiceCase{"OpenArena's", "BaseOA", "ioq3/openarena", "openarena",
                                        "BASEOA"}),
    CaseName{});

TEST_F(GameFolderTest, CancelledProgramChoiceGoesBackToTheFolderQuestion)
{
    settings.SetOptionString("Q3Path", dir.file("gone"));
    std::string folder = dataFolder("ioq3");
    // Written without the execute permission, which makes it an existing file that cannot be run.
    std::string readme = dir.write("ioq3/README", "");
    // The chain has two loops: a file that cannot be run brings the file chooser back, and
    // cancelling that chooser brings the folder question back.
    desktop.expectFolder(folder)
        .expectFile(readme)
        .expectMessage(programNotRunnable(readme), IDOK, "Game Program Not Found",
                       MessageIcon::Warning)
        .expectFile(std::nullopt)
        .expectFolder(gameFolder());
    start();
    ASSERT_FALSE(window->isEnded());
    EXPECT_EQ(desktop.fileChoices.size(), 2u) << "asked again after a file that cannot be run";
    EXPECT_EQ(desktop.folderStarts, (std::vector<std::string>{"", folder}))
        << "back in the folder the program was missing from";
    EXPECT_EQ(rememberedProgram(), "(none)");
    EXPECT_EQ(rememberedFolder(), gameFolder());
    // GameExe was left unset by the refused and the cancelled choice, so the launch falls back to
    // quake3.exe in the folder.
    EXPECT_EQ(launchedProgram(), gameFolder() + "/quake3.exe");
}

TEST_F(GameFolderTest, InstalledEngineAsTheProgramNeedsAFolderWithTheGamesData)
{
    std::string engine = program("lib/ioquake3/ioq3ded");
    // A valid full path, so the search has to settle the folder alone and does not ask for a
    // program.
    settings.SetOptionString("GameExe", engine);
    settings.SetOptionString("Q3Path", dir.makeDir("empty"));
    std::string folder = dataFolder("share/quake3");
    // The engine's parent folder is a tempting wrong answer: it holds a program further down but
    // no game data, so it is refused.
    desktop.expectFolder(dir.makeDir("lib"))
        .expectMessage("Quake3:Arena not found in " + dir.file("lib"), IDOK)
        .expectFolder(folder);
    start();
    ASSERT_FALSE(window->isEnded());
    EXPECT_TRUE(desktop.fileChoices.empty()) << "the program itself is fine";
    EXPECT_EQ(rememberedFolder(), folder);
    EXPECT_EQ(rememberedProgram(), engine);
    EXPECT_EQ(launchedProgram(), engine);

    // The next start takes that folder without a question.
    window->FindGameFolder();
    // Still the two questions from the first start; a third would mean that the stored folder or
    // program was not accepted.
    EXPECT_EQ(desktop.folderTitles.size(), 2u);
    EXPECT_EQ(platform::currentDirectory(), folder);
}

// ---- a game program that is missing or cannot be run -------------------------------------------

TEST_F(GameFolderTest, MissingProgramAnsweredNoOffersTheInstalledEngines)
{
    fs::remove(dir.file("game/quake3.exe"));
    std::string engine = installEngine("ioquake3");
    std::string data = dataFolder("share/quake3");
    std::string question =
        programMissing(gameFolder() + "/quake3.exe") + "\n\nChoose another program?";
    // The No refers to choosing a program by hand. The installed engines are offered next, and a
    // Yes replaces both the folder and the program.
    desktop.expectMessage(question, IDNO).expectMessage(offer(engine, data), IDYES);
    start();
    ASSERT_FALSE(window->isEnded());
    EXPECT_EQ(rememberedFolder(), data);
    EXPECT_EQ(rememberedProgram(), engine);
    EXPECT_EQ(launchedProgram(), engine);
}

// One way for the game program to be unusable, and the program chosen in its place. The fields up
// to the problem describe the state before the start, the last two what is chosen and what is
// stored for it.
struct BrokenProgramCase {
    const char* what;
    // GameExe before the start: unset (nullptr), a name in the game folder, or with a '/' a path
    // inside the temporary folder.
    const char* gameExe;
    bool keepQuake3Exe;  // the game folder's quake3.exe loses its execute permission, else it goes
    const char* problem; // " does not exist." or " cannot be run."
    const char* chosen;  // the other program, inside the temporary folder
    const char* stored;  // GameExe afterwards; nullptr: the chosen program's full path
};

void PrintTo(const BrokenProgramCase& c, std::ostream* os)
{
    *os << c.what;
}

class GameFolderBrokenProgramTest : public GameFolderTest,
                                    public ::testing::WithParamInterface<BrokenProgramCase> {
protected:
    // The program the message names.
    std::string breakProgram()
    {
        // Has to run before start(), as it changes both the files and the GameExe option that
        // start-up reads.
        const BrokenProgramCase& c = GetParam();
        if (c.keepQuake3Exe)
            fs::permissions(dir.file("game/quake3.exe"), fs::perms::owner_read);
        else
            fs::remove(dir.file("game/quake3.exe"));
        if (!c.gameExe)
            return gameFolder() + "/quake3.exe";
        std::string gameExe = c.gameExe;
        // A slash marks a path: "lib/ioquake3/ioquake3" is stored as a full path in the temporary
        // folder. The bare name "ioquake3.x86_64" is stored as it is, and the message is expected
        // to name it inside the game folder.
        bool path = gameExe.find('/') != std::string::npos;
        settings.SetOptionString("GameExe", path ? dir.file(gameExe) : gameExe);
        return path ? dir.file(gameExe) : gameFolder() + "/" + gameExe;
    }
    std::string question(const std::string& named)
    {
        return "The game program " + named + GetParam().problem + "\n\nChoose another program?";
    }
};

TEST_P(GameFolderBrokenProgramTest, IsNamedAndAnotherOneCanBeChosen)
{
    const BrokenProgramCase& c = GetParam();
    std::string named = breakProgram();
    std::string chosen = program(c.chosen);
    desktop.expectMessage(question(named), IDYES, "Game Program Not Found", MessageIcon::Warning)
        .expectFile(chosen);
    start();
    ASSERT_FALSE(window->isEnded());
    EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::YesNo);
    expectProgramChooser(gameFolder());
    EXPECT_TRUE(desktop.folderTitles.empty()) << "the folder was fine";
    // Choosing another program settles the matter, so the search for installed engines is not
    // reached.
    EXPECT_EQ(engineSearches, 0);
    EXPECT_EQ(rememberedProgram(), c.stored ? c.stored : chosen);
    EXPECT_EQ(rememberedFolder(), gameFolder());
    EXPECT_EQ(launchedProgram(), chosen);
}

TEST_P(GameFolderBrokenProgramTest, NoOrACancelledChoiceGoOnToTheFolderQuestion)
{
    std::string named = breakProgram();
    // Read after breakProgram(), which may itself have stored a GameExe; for the cases without one
    // this is "(none)".
    const std::string before = rememberedProgram();
    // Two full runs with a new window each: first No, then Yes followed by a cancelled file
    // chooser. Both have to arrive at the folder question, and neither may change the stored
    // program.
    for (int answer : {IDNO, IDYES}) {
        desktop.expectMessage(question(named), answer, "Game Program Not Found");
        if (answer == IDYES)
            desktop.expectFile(std::nullopt);
        desktop.expectFolder(std::nullopt);
        start();
        EXPECT_TRUE(window->isEnded()) << "the folder question was cancelled";
        EXPECT_EQ(desktop.folderStarts.back(), gameFolder()) << "opens in the remembered folder";
        EXPECT_EQ(rememberedProgram(), before);
    }
    // One search for each of the two runs. No engine is installed in bin/, so they find nothing to
    // offer and no further message has to be queued.
    EXPECT_EQ(engineSearches, 2) << "the installed engines are offered in between";
}

// In the third case quake3.exe exists but cannot be run, while GameExe names another, missing
// file: the message must name the file from GameExe. Programs chosen inside game/ are stored by
// name, those in lib/ and usr/ by their full path.
INSTANTIATE_TEST_SUITE_P(
    Programs, GameFolderBrokenProgramTest,
    ::testing::Values(BrokenProgramCase{"missing quake3.exe", nullptr, false, " does not exist.",
                                        "game/ioquake3.x86_64", "ioquake3.x86_64"},
                      BrokenProgramCase{"quake3.exe that cannot be run", nullptr, true,
                                        " cannot be run.", "lib/ioquake3/ioquake3", nullptr},
                      BrokenProgramCase{"missing name in the game folder", "ioquake3.x86_64", true,
                                        " does not exist.", "game/quake3.x86_64", "quake3.x86_64"},
                      BrokenProgramCase{"missing installed engine", "lib/ioquake3/ioquake3", false,
                                        " does not exist.", "usr/games/openarena", nullptr}),
    CaseName{});

} // namespace
