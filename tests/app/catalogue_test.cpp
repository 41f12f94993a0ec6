#include "platform/ascii.h"
#include "resources/ids.h"
#include "resources/menus.h"

#include "support/case_name.h"
#include "support/launcher_fixture.h"
#include "support/zip_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <fstream>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CatalogueTest : public LauncherFixture {
protected:
    // These delete for good; the trash has tests of its own.
    CatalogueTest() { settings.SetOptionInt("DeleteToTrash", 0); }
    std::vector<std::string> mapBox() { return comboItems(IDC_MAP); }
    std::string mapText() { return combo(IDC_MAP)->lineEdit()->text().toStdString(); }
    void pak(const std::string& path, std::vector<std::string> names)
    {
        std::vector<ZipEntrySpec> entries;
        for (std::string& name : names)
            entries.push_back({std::move(name), "IBSP"});
        ASSERT_TRUE(writeZip(dir.file(path), entries));
    }
};

using Names = std::vector<std::string>;

TEST_F(CatalogueTest, LooseAndArchivedMapsInOneSortedBox)
{
    fs::rename(dir.file("game/baseq3"), dir.file("game/BASEQ3"));
    fs::rename(dir.file("game/BASEQ3/maps"), dir.file("game/BASEQ3/Maps"));
    dir.write("game/BASEQ3/Maps/Q3DM1.BSP", "IBSP");
    dir.write("game/BASEQ3/Maps/q3dm2.bsp", "IBSP");
    pak("game/BASEQ3/pak0.pk3",
        {"maps/q3dm17.bsp", "maps/q3dm17.aas", "levelshots/q3dm17.jpg", "maps/Arena.bsp"});
    start();
    EXPECT_EQ(mapBox(), (Names{"Arena", "Q3DM1", "q3dm17", "q3dm17", "q3dm2"}))
        << "names keep their case; a map loose and archived is listed twice";
}

TEST_F(CatalogueTest, WithoutArchiveScanningOnlyLooseMaps)
{
    pak("game/baseq3/pak0.pk3", {"maps/inside.bsp"});
    settings.SetOptionInt("ScanPak", 0);
    start();
    EXPECT_EQ(mapBox(), (Names{"q3dm17"}));
}

TEST_F(CatalogueTest, ArchivedNamesThatCannotBeMapsAreNotOffered)
{
    pak("game/baseq3/evil.pk3",
        {"maps/ok_map.bsp", "maps/ev\"il.bsp", "maps/tab\there.bsp", "maps/line\nbreak.bsp",
         "maps/back\\slash.bsp", "/rooted.bsp", "maps/caf\xC3\xA9.bsp"});
    start();
    EXPECT_EQ(mapBox(), (Names{"caf\xC3\xA9", "ok_map", "q3dm17"}));
}

TEST_F(CatalogueTest, ModMapsJoinOnlyForAPlainFolderName)
{
    dir.write("game/osp/maps/ospdm1.bsp", "IBSP");
    dir.write("config/Kroveth.ini", "[Settings]\r\nMod=osp\r\n");
    start();
    EXPECT_EQ(mapBox(), (Names{"q3dm17"})) << "at start-up the mod's maps are not listed yet";
    window->RefreshMapsList();
    EXPECT_EQ(mapBox(), (Names{"ospdm1", "q3dm17"}));
    window->control<ComboBox>(IDC_GAME_DIR).setText("../game/osp");
    window->RefreshMapsList();
    EXPECT_EQ(mapBox(), (Names{"q3dm17"})) << "a path as mod name is not looked into";
}

TEST_F(CatalogueTest, PartlyTypedTextComesBackWholeAfterARefresh)
{
    dir.write("game/baseq3/maps/q3dm1.bsp", "IBSP");
    start();
    typeInto(*window, IDC_MAP, "q3");
    window->RefreshMapsList();
    EXPECT_EQ(mapText(), "q3dm1");
    typeInto(*window, IDC_MAP, "duel.dm3");
    window->RefreshMapsList();
    EXPECT_EQ(mapText(), "duel.dm3") << "a text no entry begins with stays";
}

// Forty archives in two spellings of the base folder, loose maps in two spellings of its maps
// folder, a damaged archive, one that is no zip, a link to another archive, the same map in
// several archives and names that differ only in case: the box lists every map once per place
// it was found, sorted without regard to case, equal names in the order of the archives.
TEST_F(CatalogueTest, ManyArchivesGiveTheSameBoxOnAnyNumberOfThreads)
{
    dir.makeDir("game/BASEQ3");
    dir.write("game/baseq3/Maps/loose.bsp", "IBSP");
    dir.write("game/baseq3/maps/Loose.bsp", "IBSP");
    Names expected{"Loose", "loose", "q3dm17"}; // the listing is in byte order
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "pak%02d.pk3", i);
        std::string folder = i < 20 ? "game/baseq3/" : "game/BASEQ3/";
        std::string own = "a" + std::to_string(100 + i);
        std::string twin = i % 2 == 0 ? "Twin" : "twin";
        if (i == 13) {
            fs::create_symlink(dir.file("game/baseq3/pak00.pk3"), dir.file(folder + name));
            expected.insert(expected.end(), {"a100", "Twin", "shared"});
            continue;
        }
        if (i == 27) {
            dir.write(folder + name, "no archive at all");
            continue;
        }
        std::vector<ZipEntrySpec> entries{{"maps/" + own + ".bsp", "IBSP"},
                                          {"maps/" + twin + ".bsp", "IBSP", true},
                                          {"levelshots/" + own + ".jpg", "JFIF"},
                                          {"maps/shared.bsp", "IBSP"}};
        std::string bytes = zipBytes(entries);
        if (i == 9) {
            dir.write(folder + name, breakEntry(bytes, 2)); // the walk ends before "levelshots"
            expected.insert(expected.end(), {own, twin});
            continue;
        }
        dir.write(folder + name, bytes);
        expected.insert(expected.end(), {own, twin, "shared"});
    }
    // The base folder's own spelling hides the other's archive of the same name.
    pak("game/BASEQ3/pak05.pk3", {"maps/hidden.bsp"});
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) {
                         return platform::upperCopy(a) < platform::upperCopy(b);
                     });

    start();
    EXPECT_EQ(mapBox(), expected) << "at start-up";
    for (unsigned threads : {1u, 3u, 8u}) {
        window->m_archiveThreads = threads;
        window->RefreshMapsList();
        EXPECT_EQ(mapBox(), expected) << threads << " threads";
    }
}

TEST_F(CatalogueTest, ABaseMapKeepsWhatWasTypedWhenAModMapSortsFirst)
{
    dir.write("game/baseq3/maps/q3dm1.bsp", "IBSP");
    dir.write("game/osp/maps/q3dm0.bsp", "IBSP");
    dir.write("config/Kroveth.ini", "[Settings]\r\nMod=osp\r\n");
    start();
    typeInto(*window, IDC_MAP, "q3dm");
    window->RefreshMapsList();
    EXPECT_EQ(mapBox(), (Names{"q3dm0", "q3dm1", "q3dm17"}));
    EXPECT_EQ(mapText(), "q3dm1") << "the text is completed among the base folder's maps first";
}

struct CaptionCase {
    const char* what;
    const char* text;
    const char* caption;
};

class CaptionTest : public CatalogueTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionTest, FollowsWhatIsTyped)
{
    start();
    typeInto(*window, IDC_MAP, GetParam().text);
    EXPECT_EQ(window->control(IDC_MAPDEMO_GROUP).text(), GetParam().caption) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionTest,
                         ::testing::Values(CaptionCase{"demo in any case", "intro.DM3", "&Demo"},
                                           CaptionCase{"longer extension", "intro.dm3x", "&Map"},
                                           CaptionCase{"just the letters", "dm3", "&Map"},
                                           CaptionCase{"empty", "", "&Map"},
                                           CaptionCase{"quake3 1.32 demo", "intro.dm_68", "&Demo"},
                                           CaptionCase{"ioquake3 demo", "intro.DM_71", "&Demo"},
                                           CaptionCase{"no protocol", "intro.dm_", "&Map"}),
                         CaseName());

TEST_F(CatalogueTest, DemosSubMenuPutsTheDemoIntoTheBox)
{
    start();
    desktop.expectMenu(11000);
    press(*window, IDC_MAP_MENU);
    const Menu& demos = *desktop.menus[0].menu.at(0).subMenu;
    ASSERT_EQ(demos.size(), 1u);
    EXPECT_EQ(demos.at(0).text, "duel.dm3");
    EXPECT_EQ(mapText(), "duel.dm3");
    EXPECT_EQ(window->control(IDC_MAPDEMO_GROUP).text(), "&Demo");
}

TEST_F(CatalogueTest, NoDemosGiveAGrayedItem)
{
    fs::remove(dir.file("game/baseq3/demos/duel.dm3"));
    start();
    desktop.expectMenu(0);
    press(*window, IDC_MAP_MENU);
    const Menu& demos = *desktop.menus[0].menu.at(0).subMenu;
    ASSERT_EQ(demos.size(), 1u);
    EXPECT_EQ(demos.at(0).text, "<no demos found>");
    EXPECT_FALSE(demos.at(0).enabled);
}

TEST_F(CatalogueTest, RandomMapPicksAnEntryAndVaries)
{
    for (int i = 0; i < 40; ++i)
        dir.write("game/baseq3/maps/m" + std::to_string(i) + ".bsp", "IBSP");
    start();
    std::set<std::string> picked;
    for (int i = 0; i < 8; ++i) {
        desktop.expectMenu(ID_RANDOM_MAP);
        press(*window, IDC_MAP_MENU);
        picked.insert(mapText());
    }
    for (const std::string& map : picked)
        EXPECT_EQ(map.front(), map == "q3dm17" ? 'q' : 'm');
    EXPECT_GT(picked.size(), 1u) << "picks in quick succession differ";
}

TEST_F(CatalogueTest, RandomMapWithAnEmptyBoxSaysSo)
{
    fs::remove(dir.file("game/baseq3/maps/q3dm17.bsp"));
    start();
    desktop.expectMenu(ID_RANDOM_MAP)
        .expectMessage("No maps found", IDOK, "No Maps", MessageIcon::Information);
    press(*window, IDC_MAP_MENU);
}

TEST_F(CatalogueTest, ModsAreTheFoldersWithGameContent)
{
    dir.write("game/osp/pak0.pk3", "");
    dir.write("game/cpma/qagamex86.dll", "");
    dir.write("game/linuxmod/qagamex86_64.so", "");
    dir.makeDir("game/Defrag/vm");
    dir.write("game/configs_only/x.cfg", "");
    dir.write("game/KroPlugin/gameplug.dll", "");
    start();
    EXPECT_EQ(comboItems(IDC_GAME_DIR), (Names{"cpma", "Defrag", "linuxmod", "osp"}));
}

// ---- folders in two spellings -------------------------------------------------------------------

// An empty folder of another spelling beside the one that holds the files, as an archive made on
// Windows leaves it; the engine opens only "baseq3", "maps" and "demos".
struct SpellingCase {
    const char* what;
    std::vector<const char*> emptyFolders; // below the game folder
};

class EmptySpellingTest : public CatalogueTest, public ::testing::WithParamInterface<SpellingCase> {
protected:
    void SetUp() override
    {
        for (const char* folder : GetParam().emptyFolders)
            dir.makeDir(std::string("game/") + folder);
    }
    std::string commandLineFor(const char* map)
    {
        typeInto(*window, IDC_MAP, map);
        std::string out;
        EXPECT_TRUE(window->BuildCommandLine(out));
        return out;
    }
};

TEST_P(EmptySpellingTest, HidesNoMapOrDemoAndTheLaunchNamesTheEnginesSpelling)
{
    start();
    EXPECT_EQ(mapBox(), (Names{"q3dm17"})) << GetParam().what;
    desktop.expectMenu(0);
    press(*window, IDC_MAP_MENU);
    const Menu& demos = *desktop.menus[0].menu.at(0).subMenu;
    ASSERT_EQ(demos.size(), 1u);
    EXPECT_EQ(demos.at(0).text, "duel.dm3") << GetParam().what;
    EXPECT_EQ(commandLineFor("Q3DM17"), "+exec \"kro_bmap.cfg\" +map \"q3dm17\"")
        << GetParam().what;
    EXPECT_EQ(commandLineFor("DUEL.DM3"), "+exec \"kro_bmap.cfg\" +demo \"duel.dm3\"")
        << GetParam().what;
}

TEST_P(EmptySpellingTest, RenameAndDeleteFindTheFile)
{
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& prompt) {
        typeInto(prompt, IDC_TEXT, "arena");
        press(prompt, IDOK);
    });
    press(*window, IDC_RENAME);
    EXPECT_TRUE(fs::exists(dir.file("game/baseq3/maps/arena.bsp"))) << GetParam().what;
    typeInto(*window, IDC_MAP, "duel.dm3");
    desktop.expectMessage("Are you sure you want to delete \"duel.dm3\"?", IDYES);
    press(*window, IDC_DELETE);
    EXPECT_FALSE(fs::exists(dir.file("game/baseq3/demos/duel.dm3"))) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptySpellingTest,
    ::testing::Values(SpellingCase{"an empty Maps beside maps", {"baseq3/Maps"}},
                      SpellingCase{"an empty Demos beside demos", {"baseq3/Demos"}},
                      SpellingCase{"an empty BaseQ3 beside baseq3",
                                   {"BaseQ3/maps", "BaseQ3/demos"}}),
    CaseName());

TEST_F(CatalogueTest, AMapInTwoSpellingsIsListedOnceAndTheEnginesCopyIsTheOneUsed)
{
    dir.write("game/BaseQ3/maps/q3dm17.bsp", "IBSP");
    dir.write("game/BaseQ3/maps/Q3DM1.BSP", "IBSP");
    dir.write("game/baseq3/maps/q3dm1.bsp", "IBSP");
    start();
    typeInto(*window, IDC_MAP, "Q3DM1");
    std::string out;
    ASSERT_TRUE(window->BuildCommandLine(out));
    EXPECT_EQ(out, "+exec \"kro_bmap.cfg\" +map \"q3dm1\"")
        << "the copy in baseq3 is the one the engine opens";
    typeInto(*window, IDC_MAP, "q3dm17");
    Names box = mapBox();
    EXPECT_EQ(std::count(box.begin(), box.end(), "q3dm17"), 1)
        << "the copies of both spellings are one";
    desktop.expectMessage("Are you sure you want to delete \"q3dm17\"?", IDYES);
    press(*window, IDC_DELETE);
    EXPECT_FALSE(fs::exists(dir.file("game/baseq3/maps/q3dm17.bsp")));
    EXPECT_TRUE(fs::exists(dir.file("game/BaseQ3/maps/q3dm17.bsp")));
}

// ---- rename and delete
// -----------------------------------------------------------------------------

TEST_F(CatalogueTest, RenameKeepsTheFileInItsFolder)
{
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& prompt) {
        EXPECT_EQ(prompt.caption(), "Rename File");
        EXPECT_EQ(prompt.control(IDC_PROMPT_LABEL).text(), "Enter a new name for q3dm17");
        EXPECT_EQ(prompt.control(IDC_TEXT).text(), "q3dm17");
        typeInto(prompt, IDC_TEXT, "arena");
        press(prompt, IDOK);
    });
    press(*window, IDC_RENAME);
    EXPECT_TRUE(fs::exists(dir.file("game/baseq3/maps/arena.bsp")));
    EXPECT_FALSE(fs::exists(dir.file("game/baseq3/maps/q3dm17.bsp")));
    EXPECT_EQ(mapText(), "arena");
    EXPECT_EQ(mapBox(), (Names{"arena"}));
}

TEST_F(CatalogueTest, RenameRefusesAnExistingNameAndAFolderInTheName)
{
    dir.write("game/baseq3/maps/taken.bsp", "IBSP");
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop
        .expectModal(IDD_TEXT_PROMPT,
                     [](Dialog& prompt) {
                         typeInto(prompt, IDC_TEXT, "taken");
                         press(prompt, IDOK);
                     })
        .expectMessage("taken.bsp already exists, you need to enter a new file name", IDOK,
                       "File Already Exists", MessageIcon::Error)
        .expectModal(IDD_TEXT_PROMPT,
                     [](Dialog& prompt) {
                         EXPECT_EQ(prompt.control(IDC_TEXT).text(), "taken.bsp")
                             << "asked again, with the extension";
                         typeInto(prompt, IDC_TEXT, "../../escape");
                         press(prompt, IDOK);
                     })
        .expectMessage("\"../../escape\" is not a plain file name: a new name may not hold '/', "
                       "'\\' or be '..'.",
                       IDOK, "Invalid File Name", MessageIcon::Error)
        .expectModal(IDD_TEXT_PROMPT, [](Dialog& prompt) { press(prompt, IDCANCEL); });
    press(*window, IDC_RENAME);
    EXPECT_TRUE(fs::exists(dir.file("game/baseq3/maps/q3dm17.bsp")));
    EXPECT_EQ(dir.read("game/baseq3/maps/taken.bsp"), "IBSP");
    EXPECT_FALSE(fs::exists(dir.file("escape.bsp")));
}

TEST_F(CatalogueTest, ArchivedMapCannotBeRenamedOrDeleted)
{
    pak("game/baseq3/pak0.pk3", {"maps/inside.bsp"});
    start();
    typeInto(*window, IDC_MAP, "inside");
    desktop.expectMessage("Error renaming 'inside.bsp'\nNOTE: Kroveth can't rename files stored in "
                          "pak (.pk3) files",
                          IDOK, "Can't Rename File", MessageIcon::Error);
    press(*window, IDC_RENAME);
    desktop.expectMessage("Are you sure you want to delete \"inside\"?", IDYES)
        .expectMessage("File \"inside.bsp\" Not Found\n\nNOTE: Krovteh can't delete files from pak "
                       "(.pk3) files",
                       IDOK, "Can't Delete File", MessageIcon::Error);
    press(*window, IDC_DELETE);
}

TEST_F(CatalogueTest, DeleteTakesTheCompanionsAndSelectsTheNeighbour)
{
    for (const char* file : {"q3dm1.bsp", "q3dm1.aas", "Q3DM1.NAV", "q3dm10.bsp", "q3dm1_old.bsp"})
        dir.write(std::string("game/baseq3/maps/") + file, "x");
    start();
    typeInto(*window, IDC_MAP, "q3dm1");
    desktop.expectMessage("Are you sure you want to delete \"q3dm1\"?", IDYES,
                          "Really Delete File?", MessageIcon::Question);
    press(*window, IDC_DELETE);
    for (const char* gone : {"q3dm1.bsp", "q3dm1.aas", "Q3DM1.NAV"})
        EXPECT_FALSE(fs::exists(dir.file(std::string("game/baseq3/maps/") + gone))) << gone;
    for (const char* kept : {"q3dm10.bsp", "q3dm1_old.bsp", "q3dm17.bsp"})
        EXPECT_TRUE(fs::exists(dir.file(std::string("game/baseq3/maps/") + kept))) << kept;
    EXPECT_EQ(mapText(), "q3dm10") << "the entry now at the deleted one's place";
}

// A map whose name is cp1252, not UTF-8, is listed, launched and deleted under its own bytes.
TEST_F(CatalogueTest, AMapNamedInCp1252IsListedLaunchedAndDeleted)
{
    dir.write("game/baseq3/maps/caf\xE9.bsp", "IBSP");
    start();
    ASSERT_EQ(mapBox(), (Names{"caf\xE9", "q3dm17"}));
    combo(IDC_MAP)->setCurrentIndex(0); // picked from the list
    EXPECT_EQ(combo(IDC_MAP)->lineEdit()->text(), QString::fromUtf8("caf\xC3\xA9\xCD\x8F"))
        << "shown as 'café'";
    window->control<Button>(IDC_EXIT_ON_LAUNCH).setChecked(false);
    desktop.expectStart();
    press(*window, IDC_LAUNCH);
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].arguments,
              (std::vector<std::string>{"+exec", "kro_bmap.cfg", "+map", "caf\xE9"}));

    desktop.expectMessage("Are you sure you want to delete \"caf\xE9\"?", IDYES);
    press(*window, IDC_DELETE);
    EXPECT_FALSE(fs::exists(dir.file("game/baseq3/maps/caf\xE9.bsp")));
    EXPECT_EQ(mapBox(), (Names{"q3dm17"}));
}

TEST_F(CatalogueTest, DeleteWithoutCompanionsWhenTheOptionIsOff)
{
    dir.write("game/baseq3/maps/q3dm17.aas", "x");
    settings.SetOptionInt("DelAllMapFiles", 0);
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop.expectMessage("Are you sure you want to delete \"q3dm17\"?", IDYES);
    press(*window, IDC_DELETE);
    EXPECT_TRUE(fs::exists(dir.file("game/baseq3/maps/q3dm17.aas")));
    EXPECT_EQ(mapText(), "") << "the only entry gone, the text is empty";
}

TEST_F(CatalogueTest, DeletingADemoEmptiesTheText)
{
    start();
    typeInto(*window, IDC_MAP, "duel.dm3");
    desktop.expectMessage("Are you sure you want to delete \"duel.dm3\"?", IDYES);
    press(*window, IDC_DELETE);
    EXPECT_FALSE(fs::exists(dir.file("game/baseq3/demos/duel.dm3")));
    EXPECT_EQ(mapText(), "");
}

TEST_F(CatalogueTest, ALinkToAMapOutsideIsDeletedNotItsTarget)
{
    std::string outside = dir.write("elsewhere/precious.bsp", "keep me");
    fs::create_symlink(outside, dir.file("game/baseq3/maps/linked.bsp"));
    start();
    typeInto(*window, IDC_MAP, "linked");
    desktop.expectMessage("Are you sure you want to delete \"linked\"?", IDYES);
    press(*window, IDC_DELETE);
    EXPECT_FALSE(fs::is_symlink(dir.file("game/baseq3/maps/linked.bsp")));
    EXPECT_EQ(dir.read("elsewhere/precious.bsp"), "keep me");
}

TEST_F(CatalogueTest, AFolderLinkedOutsideIsNeverDeletedThrough)
{
    dir.write("elsewhere/maps/victim.bsp", "keep me");
    fs::remove_all(dir.file("game/baseq3/maps"));
    fs::create_directory_symlink(dir.file("elsewhere/maps"), dir.file("game/baseq3/maps"));
    start();
    typeInto(*window, IDC_MAP, "victim");
    desktop.expectMessage("Are you sure you want to delete \"victim\"?", IDYES)
        .expectMessage("Kroveth can NOT delete files not in Quake3's path!", IDOK, "ERROR",
                       MessageIcon::Error);
    press(*window, IDC_DELETE);
    EXPECT_EQ(dir.read("elsewhere/maps/victim.bsp"), "keep me");
    EXPECT_EQ(mapBox(), (Names{"victim"})) << "a refused delete leaves the entry in the box";
}

// ---- the engine's home folder
// ----------------------------------------------------------------------

// The game folder and a home folder (the option "HomePath") that both hold maps, archives,
// demos and mods; some of them in both, in another case.
class HomeFolderTest : public CatalogueTest {
protected:
    HomeFolderTest()
    {
        settings.SetOptionString("HomePath", dir.file("home"));
        dir.write("game/baseq3/maps/shared.bsp", "IBSP");
        dir.write("home/BaseQ3/Maps/Shared.bsp", "IBSP");
        dir.write("home/BaseQ3/Maps/homemap.bsp", "IBSP");
        dir.write("home/BaseQ3/Maps/homemap.aas", "x");
        pak("game/baseq3/pak0.pk3", {"maps/q3dm1.bsp"});
        pak("home/BaseQ3/pak9.pk3", {"maps/Q3DM1.bsp", "maps/downloaded.bsp"});
        dir.write("game/baseq3/demos/match.dm_68", "");
        dir.write("home/BaseQ3/demos/MATCH.DM_68", "");
        dir.write("home/BaseQ3/demos/ffa.dm_71", "");
        dir.write("home/BaseQ3/demos/ffa.dm_", "");
        dir.write("home/BaseQ3/demos/notes.txt", "");
    }
    std::string homeMaps(const std::string& file) const
    {
        return dir.file("home/BaseQ3/Maps/" + file);
    }
};

TEST_F(HomeFolderTest, TheBoxHoldsTheMapsOfBothFoldersOnce)
{
    start();
    EXPECT_EQ(mapBox(), (Names{"downloaded", "homemap", "q3dm1", "q3dm17", "shared"}))
        << "the home's copies of a loose or an archived map are not listed again";
}

TEST_F(HomeFolderTest, TheModsMapsOfBothFoldersJoinTheBox)
{
    dir.write("game/osp/maps/ospdm1.bsp", "IBSP");
    dir.write("home/osp/maps/OSPDM1.BSP", "IBSP");
    dir.write("home/osp/maps/osphome.bsp", "IBSP");
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    window->RefreshMapsList();
    EXPECT_EQ(mapBox(),
              (Names{"downloaded", "homemap", "ospdm1", "osphome", "q3dm1", "q3dm17", "shared"}));
}

TEST_F(HomeFolderTest, TheDemosOfBothFoldersOfEveryProtocolOnce)
{
    start();
    desktop.expectMenu(11002);
    press(*window, IDC_MAP_MENU);
    std::vector<std::string> items;
    for (const Menu::Item& item : desktop.menus[0].menu.at(0).subMenu->items())
        items.push_back(item.text);
    EXPECT_EQ(items, (Names{"duel.dm3", "match.dm_68", "ffa.dm_71"}));
    EXPECT_EQ(mapText(), "ffa.dm_71");
    EXPECT_EQ(window->control(IDC_MAPDEMO_GROUP).text(), "&Demo");
}

TEST_F(HomeFolderTest, TheModsOfBothFoldersOnceInTheGameFoldersSpelling)
{
    dir.write("game/osp/pak0.pk3", "");
    dir.write("home/OSP/pak1.pk3", "");
    dir.makeDir("home/defrag/vm");
    dir.write("home/KroPlugin/gamex.dll", "");
    dir.write("home/baseq3/pak1.pk3", "");
    dir.write("home/configs_only/q3config.cfg", "");
    start();
    EXPECT_EQ(comboItems(IDC_GAME_DIR), (Names{"defrag", "osp"}));
}

TEST_F(HomeFolderTest, AMapOfTheHomeIsDeletedWithItsCompanions)
{
    start();
    typeInto(*window, IDC_MAP, "homemap");
    desktop.expectMessage("Are you sure you want to delete \"homemap\"?", IDYES);
    press(*window, IDC_DELETE);
    EXPECT_FALSE(fs::exists(homeMaps("homemap.bsp")));
    EXPECT_FALSE(fs::exists(homeMaps("homemap.aas")));
    EXPECT_EQ(mapBox(), (Names{"downloaded", "q3dm1", "q3dm17", "shared"}));
}

TEST_F(HomeFolderTest, AMapInBothFoldersIsDeletedWhereTheGameFindsIt)
{
    start();
    typeInto(*window, IDC_MAP, "shared");
    desktop.expectMessage("Are you sure you want to delete \"shared\"?", IDYES);
    press(*window, IDC_DELETE);
    EXPECT_FALSE(fs::exists(homeMaps("Shared.bsp")));
    EXPECT_TRUE(fs::exists(dir.file("game/baseq3/maps/shared.bsp")));
}

TEST_F(HomeFolderTest, ADemoOfTheHomeIsDeleted)
{
    start();
    typeInto(*window, IDC_MAP, "FFA.DM_71");
    desktop.expectMessage("Are you sure you want to delete \"FFA.DM_71\"?", IDYES);
    press(*window, IDC_DELETE);
    EXPECT_FALSE(fs::exists(dir.file("home/BaseQ3/demos/ffa.dm_71")));
    EXPECT_EQ(mapText(), "");
}

TEST_F(HomeFolderTest, AFolderOfTheHomeLinkedOutsideIsNeverDeletedThrough)
{
    dir.write("elsewhere/maps/victim.bsp", "keep me");
    fs::remove_all(dir.file("home/BaseQ3/Maps"));
    fs::create_directory_symlink(dir.file("elsewhere/maps"), dir.file("home/BaseQ3/Maps"));
    start();
    typeInto(*window, IDC_MAP, "victim");
    desktop.expectMessage("Are you sure you want to delete \"victim\"?", IDYES)
        .expectMessage("Kroveth can NOT delete files not in Quake3's path!", IDOK, "ERROR",
                       MessageIcon::Error);
    press(*window, IDC_DELETE);
    EXPECT_EQ(dir.read("elsewhere/maps/victim.bsp"), "keep me");
}

TEST_F(HomeFolderTest, AMapOfTheHomeIsRenamedInItsFolder)
{
    start();
    typeInto(*window, IDC_MAP, "homemap");
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& prompt) {
        typeInto(prompt, IDC_TEXT, "arena");
        press(prompt, IDOK);
    });
    press(*window, IDC_RENAME);
    EXPECT_TRUE(fs::exists(homeMaps("arena.bsp")));
    EXPECT_FALSE(fs::exists(homeMaps("homemap.bsp")));
    EXPECT_EQ(mapText(), "arena");
}

TEST_F(HomeFolderTest, ARenamedDemoKeepsTheProtocolItWasRecordedWith)
{
    start();
    typeInto(*window, IDC_MAP, "ffa.dm_71");
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& prompt) {
        EXPECT_EQ(prompt.control(IDC_TEXT).text(), "ffa.dm_71");
        typeInto(prompt, IDC_TEXT, "final");
        press(prompt, IDOK);
    });
    press(*window, IDC_RENAME);
    EXPECT_TRUE(fs::exists(dir.file("home/BaseQ3/demos/final.dm_71")));
    EXPECT_FALSE(fs::exists(dir.file("home/BaseQ3/demos/ffa.dm_71")));
    EXPECT_EQ(mapText(), "final.dm_71");

    typeInto(*window, IDC_MAP, "final.dm_71");
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& prompt) {
        typeInto(prompt, IDC_TEXT, "old.dm3");
        press(prompt, IDOK);
    });
    press(*window, IDC_RENAME);
    EXPECT_TRUE(fs::exists(dir.file("home/BaseQ3/demos/old.dm3"))) << "an extension typed is kept";
    EXPECT_EQ(mapText(), "old.dm3");
}

// ---- the mod's documents
// ---------------------------------------------------------------------------

TEST_F(CatalogueTest, RightClickOnAboutOpensTheModsReadMe)
{
    dir.write("game/osp/pak0.pk3", "");
    dir.write("game/osp/readme.txt", "read me");
    start();
    typeInto(*window, IDC_GAME_DIR, "osp");
    // One document opens at once, while the viewer starts; the list is never shown.
    desktop.expectOpen(dir.file("game/osp/readme.txt")).expectModal(IDD_DOC_VIEWER, [](Dialog&) {});
    QWidget* about = window->control(IDC_ABOUT).widget();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2),
                            about->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(about, &click);
}

TEST_F(HomeFolderTest, TheModsDocumentsComeFromTheHomeAndTheGameFolder)
{
    dir.write("home/HomeMod/pak0.pk3", "");
    dir.write("home/HomeMod/readme.txt", "the home's");
    dir.write("game/homemod/ReadMe.txt", "older");
    dir.write("game/homemod/manual.txt", "text");
    start();
    typeInto(*window, IDC_GAME_DIR, "homemod");
    desktop.expectModal(IDD_DOC_VIEWER, [this](Dialog& viewer) {
        auto& list = viewer.control<ListBox>(IDC_DOC_LIST);
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.itemText(0), "manual.txt");
        EXPECT_EQ(list.itemText(1), "readme.txt");
        desktop.expectOpen(dir.file("home/HomeMod/readme.txt"));
        doubleClickRow(viewer, IDC_DOC_LIST, 1);
    });
    QWidget* about = window->control(IDC_ABOUT).widget();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2),
                            about->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(about, &click);
    EXPECT_TRUE(desktop.done());
}

} // namespace

namespace {

class TrashTest : public LauncherFixture {};

TEST_F(TrashTest, ADeletedMapGoesToTheTrashWithItsCompanions)
{
    dir.write("game/baseq3/maps/q3dm1.bsp", "IBSP");
    dir.write("game/baseq3/maps/q3dm1.aas", "AAS");
    start();
    typeInto(*window, IDC_MAP, "q3dm1");
    desktop.expectMessage("Are you sure you want to move \"q3dm1\" to the trash?", IDYES,
                          "Really Delete File?");
    press(*window, IDC_DELETE);
    EXPECT_FALSE(std::filesystem::exists(dir.file("game/baseq3/maps/q3dm1.bsp")));
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    EXPECT_TRUE(std::filesystem::exists(trash + "/files/q3dm1.bsp"));
    EXPECT_TRUE(std::filesystem::exists(trash + "/files/q3dm1.aas"));
    std::ifstream info(trash + "/info/q3dm1.bsp.trashinfo");
    std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("[Trash Info]\nPath=" + dir.file("game/baseq3/maps/q3dm1.bsp") +
                             "\nDeletionDate=",
                         0),
              0u)
        << text;
    std::filesystem::remove_all(trash);
}

TEST_F(TrashTest, RenameTakesTheMapsOtherFilesAlong)
{
    dir.write("game/baseq3/maps/old.bsp", "IBSP");
    dir.write("game/baseq3/maps/old.aas", "AAS");
    dir.write("game/baseq3/maps/new.aas", "mine");
    start();
    typeInto(*window, IDC_MAP, "old");
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& prompt) {
        typeInto(prompt, IDC_TEXT, "new");
        press(prompt, IDOK);
    });
    press(*window, IDC_RENAME);
    EXPECT_TRUE(std::filesystem::exists(dir.file("game/baseq3/maps/new.bsp")));
    EXPECT_EQ(dir.read("game/baseq3/maps/new.aas"), "mine") << "an existing file is never replaced";
    EXPECT_TRUE(std::filesystem::exists(dir.file("game/baseq3/maps/old.aas")));

    std::filesystem::remove(dir.file("game/baseq3/maps/new.aas"));
    typeInto(*window, IDC_MAP, "new");
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& prompt) {
        typeInto(prompt, IDC_TEXT, "newer");
        press(prompt, IDOK);
    });
    dir.write("game/baseq3/maps/new.aas", "AAS of new");
    press(*window, IDC_RENAME);
    EXPECT_EQ(dir.read("game/baseq3/maps/newer.aas"), "AAS of new");
}

} // namespace
