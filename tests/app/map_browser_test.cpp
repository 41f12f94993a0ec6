#include "content/levelshots.h"
#include "content/map_listing.h"
#include "content/maps_dlg.h"
#include "resources/ids.h"
#include "resources/menus.h"

#include "support/launcher_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QToolTip>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Names = std::vector<std::string>;

std::string jpeg()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return bytes.toStdString();
}

// The fixture's game with three maps, a levelshot and the arena records of two; the tab's game
// type is free for all, so the browser starts with the ctf map filtered away.
class MapBrowserTest : public LauncherFixture {
protected:
    MapBrowserTest()
    {
        dir.write("game/baseq3/maps/q3ctf1.bsp", "IBSP");
        dir.write("game/baseq3/maps/q3dm6.bsp", "IBSP");
        dir.write("game/baseq3/levelshots/q3dm17.jpg", jpeg());
        dir.write("game/baseq3/scripts/maps.arena",
                  "{ map \"q3dm17\" longname \"The ^1Longest Yard\" type \"ffa tourney\" }\n"
                  "{ map \"q3ctf1\" longname \"Dueling Keeps\" type \"ctf\" }\n");
    }
    std::string mapBox() { return window->control<ComboBox>(IDC_MAP).text(); }
    // A run of the Maps dialog that chooses `map` by its file name.
    void expectBrowserChoosing(std::string map)
    {
        desktop.expectModal(IDD_MAPS, [map](Dialog& d) {
            typeInto(d, IDC_MAPS_FILTER, map);
            press(d, IDOK);
        });
    }
};

TEST_F(MapBrowserTest, TheMapMenusBrowseMapsFillsTheMapBox)
{
    start();
    desktop.expectMenu(ID_BROWSE_MAPS);
    expectBrowserChoosing("q3dm6");
    press(*window, IDC_MAP_MENU);
    EXPECT_EQ(mapBox(), "q3dm6");
    EXPECT_EQ(window->m_strMap, "q3dm6");
    EXPECT_EQ(window->control(IDC_MAPDEMO_GROUP).text(), "&Map");
}

TEST_F(MapBrowserTest, CancellingLeavesTheMapBoxAlone)
{
    start();
    std::string before = mapBox();
    desktop.expectMenu(ID_BROWSE_MAPS);
    desktop.expectModal(IDD_MAPS, [](Dialog& d) {
        typeInto(d, IDC_MAPS_FILTER, "q3dm6");
        press(d, IDCANCEL);
    });
    press(*window, IDC_MAP_MENU);
    EXPECT_EQ(mapBox(), before);
}

TEST_F(MapBrowserTest, CtrlMInTheMapBoxOpensItAtTheEnteredMap)
{
    start();
    typeInto(*window, IDC_MAP, "q3dm17");
    desktop.expectModal(IDD_MAPS, [](Dialog& d) {
        auto& maps = static_cast<CMapsDlg&>(d);
        EXPECT_EQ(maps.ShownMaps(), (Names{"q3dm17", "q3dm6"}));
        EXPECT_EQ(maps.control(IDC_MAPS_TITLE).text(), "The Longest Yard");
        doubleClickRow(d, IDC_MAPS_GRID, 2); // q3dm6, after q3ctf1 and q3dm17
    });
    pressKey(*window, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(desktop.done());
    EXPECT_EQ(mapBox(), "q3dm6");
}

TEST_F(MapBrowserTest, TheGameTypeFilterFollowsTheGeneralTab)
{
    start();
    press(window->m_gameTab, IDC_GT_CTF);
    desktop.expectMenu(ID_BROWSE_MAPS);
    desktop.expectModal(IDD_MAPS, [](Dialog& d) {
        auto& maps = static_cast<CMapsDlg&>(d);
        EXPECT_EQ(maps.control<ComboBox>(IDC_MAPS_TYPE).text(), "ctf");
        EXPECT_EQ(maps.ShownMaps(), (Names{"q3ctf1", "q3dm6"}));
        press(d, IDCANCEL);
    });
    press(*window, IDC_MAP_MENU);
}

TEST_F(MapBrowserTest, TheMapCycleEditorsBrowseAddsTheChosenMap)
{
    start();
    desktop.expectModal(IDD_MAP_CYCLE, [](Dialog& d) {
        ASSERT_TRUE(d.control(IDC_MC_BROWSE).isShown());
        typeInto(d, IDC_MC_TIME, "10");
        press(d, IDC_MC_BROWSE);
        auto& cycle = d.control<ListView>(IDC_MC_CYCLE);
        ASSERT_EQ(cycle.count(), 1);
        EXPECT_EQ(cycle.itemText(0, 0), "q3dm6");
        EXPECT_EQ(cycle.itemText(0, 1), "10");
        press(d, IDC_MC_OK);
    });
    expectBrowserChoosing("q3dm6");
    window->OnEditMapCycle();
    ASSERT_EQ(window->m_mapCycle.size(), 1u);
    EXPECT_EQ(window->m_mapCycle[0].mapName, "q3dm6");
}

TEST_F(MapBrowserTest, TheStartUpLeavesTheIndexUnmadeAndTheTooltipMakesIt)
{
    start();
    EXPECT_EQ(window->m_mapIndex, nullptr);
    typeInto(*window, IDC_MAP, "q3dm17");
    std::string tip = window->MapBoxToolTip();
    EXPECT_NE(window->m_mapIndex, nullptr);
    EXPECT_NE(tip.find("<b>The Longest Yard</b><br>q3dm17"), std::string::npos) << tip;
    EXPECT_NE(tip.find("<img src=\"data:image/png;base64,"), std::string::npos);

    // A map without a picture has its names alone; a demo and an unknown name have no tip.
    typeInto(*window, IDC_MAP, "q3ctf1");
    EXPECT_EQ(window->MapBoxToolTip(), "<b>Dueling Keeps</b><br>q3ctf1");
    typeInto(*window, IDC_MAP, "duel.dm3");
    EXPECT_EQ(window->MapBoxToolTip(), "");
    typeInto(*window, IDC_MAP, "nowhere");
    EXPECT_EQ(window->MapBoxToolTip(), "");
}

TEST_F(MapBrowserTest, HoveringTheMapBoxShowsTheTooltip)
{
    start();
    typeInto(*window, IDC_MAP, "q3ctf1");
    QWidget* field = combo(IDC_MAP)->lineEdit();
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(field, &help);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Dueling Keeps")))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
}

// OpenArena as Debian installs it: a map in two archives plays from the one that sorts last,
// and its TGA and JPEG levelshots decode.
TEST(OpenArenaMapsTest, TheDialogShowsOpenArenasMapsWithTheirPictures)
{
    const std::string data = "/usr/share/games/openarena";
    if (!std::filesystem::exists(data + "/baseoa/pak6-patch088.pk3"))
        GTEST_SKIP() << "OpenArena's data is not installed";
    std::vector<MapIndexEntry> maps = BuildMapIndex({data, "BASEOA", {}}, "");
    ScriptedDesktop desktop;
    CMapsDlg browser(desktop, maps, "ffa");
    browser.create();
    // Shown while the pictures come, as a player sees it.
    showActive(browser);
    auto& grid = browser.control<PictureGrid>(IDC_MAPS_GRID);
    size_t withPicture = 0;
    int aggressor = -1;
    for (size_t row = 0; row < maps.size(); ++row) {
        withPicture += maps[row].levelshot ? 1 : 0;
        if (maps[row].name == "aggressor")
            aggressor = int(row);
    }
    ASSERT_GE(aggressor, 0);
    EXPECT_NE(grid.caption(aggressor).find("2 copies; plays pak6-patch088.pk3"), std::string::npos)
        << grid.caption(aggressor);
    for (const std::string& shown : browser.ShownMaps()) {
        auto map = std::find_if(maps.begin(), maps.end(),
                                [&shown](const MapIndexEntry& m) { return m.name == shown; });
        EXPECT_TRUE(!map->arena || MapMatches(*map, "", "ffa")) << shown;
    }
    browser.FinishPictures();
    size_t decoded = 0;
    for (int row = 0; row < grid.count(); ++row)
        decoded += grid.hasPicture(row) ? 1 : 0;
    EXPECT_GT(withPicture, 50u);
    EXPECT_EQ(decoded, withPicture);
    // Each tile has its own map's picture, as decoding it alone gives it.
    for (int row = 0; row < grid.count(); ++row) {
        if (!grid.hasPicture(row))
            continue;
        QImage shown = grid.view()
                           ->model()
                           ->index(row, 0)
                           .data(Qt::DecorationRole)
                           .value<QPixmap>()
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
        QImage alone = DecodeLevelshot(*maps[size_t(row)].levelshot, CMapsDlg::ThumbnailSize());
        EXPECT_TRUE(shown == alone) << maps[size_t(row)].name;
    }
}

} // namespace
