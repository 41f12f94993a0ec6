/*
 * Drives the map cycle dialog through scripted clicks, typing and button presses, then checks the
 * rows shown and the cycle the caller gets back. A test fills the fixture's maps and cycle, hands
 * run() a script that plays while the dialog is modal, and looks at the cycle again once run() has
 * returned. In between, the dialog edits working rows of its own, so a change in the list has to
 * go through OK to reach the fixture's cycle.
 */
#include "mapcycle/map_cycle_dlg.h"

#include "platform/controls.h"
#include "resources/ids.h"

#include "support/scripted_desktop.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

QTreeWidget* cycleView(Dialog& d)
{
    return d.control<ListView>(IDC_MC_CYCLE).view();
}

// Cells come in the column order map, time limit, frag or capture limit. A MapCycle entry is
// initialised with the limit first, so {20, 15, "q3dm6"} reads here as "q3dm6", "15", "20".
Rows rows(Dialog& d)
{
    auto& view = d.control<ListView>(IDC_MC_CYCLE);
    Rows out;
    for (int row = 0; row < view.count(); ++row)
        out.push_back({view.itemText(row, 0), view.itemText(row, 1), view.itemText(row, 2)});
    return out;
}

std::vector<int> selectedRows(Dialog& d)
{
    return d.control<ListView>(IDC_MC_CYCLE).selectedRows();
}

std::vector<std::string> listedMaps(Dialog& d)
{
    auto& list = d.control<ListBox>(IDC_MC_MAPS);
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.itemText(i));
    return out;
}

// Remove gives the answer and Up, Down and Apply are compared with it. The checks are EXPECT
// because gtest's ASSERT macros return without a value, which does not compile in a function
// returning bool.
bool rowButtonsEnabled(Dialog& d)
{
    bool remove = d.control(IDC_MC_REMOVE).isEnabled();
    for (int id : {IDC_MC_UP, IDC_MC_DOWN, IDC_MC_APPLY})
        EXPECT_EQ(d.control(id).isEnabled(), remove) << "button " << id << " goes with Remove";
    return remove;
}

class MapCycleDlgTest : public ::testing::Test {
protected:
    // The script has to be registered before runModal(), and its last step must be a press that
    // ends the dialog.
    int run(std::function<void(Dialog&)> script)
    {
        desktop.expectModal(IDD_MAP_CYCLE, std::move(script));
        // The dialog writes to the fixture's own cycle, so a test can read the outcome after the
        // dialog object is gone.
        CMapCycleDlg dlg(desktop, maps, cycle);
        return dlg.runModal();
    }

    ScriptedDesktop desktop;
    // The dialog sorts these as text, so the scripts' row numbers mean 0 q3dm1, 1 q3dm17, 2 q3dm6
    // and 3 q3tourney2.
    std::vector<std::string> maps{"q3dm6", "q3dm1", "q3tourney2", "q3dm17"};
    MapCycle cycle;
};

TEST_F(MapCycleDlgTest, OpensWithTheSortedMapsTheCycleAndMinusOneLimits)
{
    cycle = {{20, 15, "q3dm6"}, {-1, -1, "q3dm1"}};
    int result = run([](Dialog& d) {
        EXPECT_EQ(d.caption(), "Map Cycle");
        EXPECT_EQ(listedMaps(d),
                  (std::vector<std::string>{"q3dm1", "q3dm17", "q3dm6", "q3tourney2"}));
        QTreeWidgetItem* header = cycleView(d)->headerItem();
        EXPECT_EQ(header->text(0).toStdString(), "Map");
        EXPECT_EQ(header->text(1).toStdString(), "Timelimit");
        EXPECT_EQ(header->text(2).toStdString(), "Frag/Capture limit");
        EXPECT_EQ(rows(d), (Rows{{"q3dm6", "15", "20"}, {"q3dm1", "-1", "-1"}}));
        EXPECT_EQ(d.control(IDC_MC_TIME).text(), "-1");
        EXPECT_EQ(d.control(IDC_MC_LIMIT).text(), "-1");
        EXPECT_FALSE(d.control(IDC_MC_ADD).isEnabled());
        EXPECT_FALSE(rowButtonsEnabled(d));
        press(d, IDC_MC_CANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(MapCycleDlgTest, AddsTheSelectedMapsInListOrderWithTheEditValues)
{
    int result = run([](Dialog& d) {
        // The clicks go 2, 0, 3 but the rows come out as 0, 2, 3: the order of selection does not
        // count.
        clickRow(d, IDC_MC_MAPS, 2);
        EXPECT_TRUE(d.control(IDC_MC_ADD).isEnabled());
        clickRow(d, IDC_MC_MAPS, 0, Qt::ControlModifier);
        clickRow(d, IDC_MC_MAPS, 3, Qt::ControlModifier);
        press(d, IDC_MC_ADD);
        EXPECT_EQ(rows(d),
                  (Rows{{"q3dm1", "-1", "-1"}, {"q3dm6", "-1", "-1"}, {"q3tourney2", "-1", "-1"}}));
        typeInto(d, IDC_MC_TIME, "10");
        typeInto(d, IDC_MC_LIMIT, "25");
        // A plain click drops the earlier selection, so just q3dm17 is added, as the final size of
        // 4 confirms.
        clickRow(d, IDC_MC_MAPS, 1);
        press(d, IDC_MC_ADD);
        EXPECT_EQ(rows(d).back(), (std::vector<std::string>{"q3dm17", "10", "25"}));
        press(d, IDC_MC_OK);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(cycle.size(), 4u);
    EXPECT_EQ(cycle[0].mapName, "q3dm1");
    EXPECT_EQ(cycle[0].limit, -1);
    EXPECT_EQ(cycle[3].mapName, "q3dm17");
    EXPECT_EQ(cycle[3].timeLimit, 10);
    EXPECT_EQ(cycle[3].limit, 25);
}

TEST_F(MapCycleDlgTest, DoubleClickingAMapAddsIt)
{
    run([](Dialog& d) {
        doubleClickRow(d, IDC_MC_MAPS, 1);
        EXPECT_EQ(rows(d), (Rows{{"q3dm17", "-1", "-1"}}));
        press(d, IDC_MC_CANCEL);
    });
    EXPECT_TRUE(cycle.empty()) << "Cancel leaves the cycle alone";
}

TEST_F(MapCycleDlgTest, ApplyLimitsSetsTheSelectedRows)
{
    cycle = {{1, 1, "q3dm1"}, {2, 2, "q3dm6"}, {3, 3, "q3dm17"}};
    run([](Dialog& d) {
        clickRow(d, IDC_MC_CYCLE, 0);
        EXPECT_TRUE(rowButtonsEnabled(d));
        // Row 1 lies between the selected rows and must keep its 2 and 2: Apply goes by selection,
        // not by range.
        clickRow(d, IDC_MC_CYCLE, 2, Qt::ControlModifier);
        typeInto(d, IDC_MC_TIME, "10");
        typeInto(d, IDC_MC_LIMIT, "25");
        press(d, IDC_MC_APPLY);
        EXPECT_EQ(rows(d),
                  (Rows{{"q3dm1", "10", "25"}, {"q3dm6", "2", "2"}, {"q3dm17", "10", "25"}}));
        press(d, IDC_MC_OK);
    });
    EXPECT_EQ(cycle[2].timeLimit, 10);
    EXPECT_EQ(cycle[1].limit, 2);
}

TEST_F(MapCycleDlgTest, MovesSelectedRowsUpAndDownKeepingTheirSelection)
{
    cycle = {{1, 1, "a"}, {2, 2, "b"}, {3, 3, "c"}, {4, 4, "d"}};
    run([](Dialog& d) {
        auto names = [&d] {
            std::string out;
            for (const auto& row : rows(d))
                out += row[0];
            return out;
        };
        clickRow(d, IDC_MC_CYCLE, 1);
        clickRow(d, IDC_MC_CYCLE, 3, Qt::ControlModifier);
        // b and d are selected, at 1 and 3. Each trades places with the row above, b with a and d
        // with c, which puts them at 0 and 2.
        press(d, IDC_MC_UP);
        EXPECT_EQ(names(), "badc");
        EXPECT_EQ(selectedRows(d), (std::vector<int>{0, 2}));
        EXPECT_EQ(rows(d)[0], (std::vector<std::string>{"b", "2", "2"}))
            << "limits move with the map";
        // b is now at row 0 with nowhere to go. d at row 2 still has a row above it but stays too,
        // so the selected rows keep their distance.
        press(d, IDC_MC_UP);
        EXPECT_EQ(names(), "badc") << "the top row stops the whole move";
        press(d, IDC_MC_DOWN);
        EXPECT_EQ(names(), "abcd");
        EXPECT_EQ(selectedRows(d), (std::vector<int>{1, 3}));
        press(d, IDC_MC_DOWN);
        EXPECT_EQ(names(), "abcd") << "the bottom row stops the whole move";
        press(d, IDC_MC_OK);
    });
    EXPECT_EQ(cycle[1].mapName, "b");
}

TEST_F(MapCycleDlgTest, RemoveAsksFirstAndDeletesTheSelectedRows)
{
    cycle = {{1, 1, "a"}, {2, 2, "b"}, {3, 3, "c"}};
    run([this](Dialog& d) {
        clickRow(d, IDC_MC_CYCLE, 0);
        clickRow(d, IDC_MC_CYCLE, 2, Qt::ControlModifier);
        // The expectation carries the answer to give, so it must stand before the press that
        // raises the question.
        desktop.expectMessage("Delete selected maps from cycle?", IDNO, "Confirm deletion...",
                              MessageIcon::Question);
        press(d, IDC_MC_REMOVE);
        EXPECT_EQ(rows(d).size(), 3u) << "No keeps them";
        desktop.expectMessage("Delete selected maps from cycle?", IDYES);
        press(d, IDC_MC_REMOVE);
        EXPECT_EQ(rows(d), (Rows{{"b", "2", "2"}}));
        EXPECT_FALSE(rowButtonsEnabled(d));
        press(d, IDC_MC_OK);
    });
    ASSERT_EQ(cycle.size(), 1u);
    EXPECT_EQ(cycle[0].mapName, "b");
}

TEST_F(MapCycleDlgTest, RemoveWithNothingSelectedAsksThenBeeps)
{
    cycle = {{1, 1, "a"}};
    run([this](Dialog& d) {
        desktop.expectMessage("Delete selected maps from cycle?", IDYES);
        // An empty selection leaves Remove disabled, so the script switches it on to reach the
        // handler. The question comes first; the beep follows a Yes that has no row to delete.
        d.control(IDC_MC_REMOVE).enable(true);
        press(d, IDC_MC_REMOVE);
        EXPECT_EQ(desktop.beeps, 1);
        EXPECT_EQ(rows(d).size(), 1u);
        press(d, IDC_MC_CANCEL);
    });
}

TEST_F(MapCycleDlgTest, DoubleClickingARowAsksToDeleteTheSelectedRows)
{
    cycle = {{1, 1, "a"}, {2, 2, "b"}};
    run([this](Dialog& d) {
        desktop.expectMessage("Delete selected maps from cycle?", IDYES);
        // The double click itself selects row 1, and the deletion then works on that selection, so
        // b goes and a stays.
        doubleClickRow(d, IDC_MC_CYCLE, 1);
        EXPECT_EQ(rows(d), (Rows{{"a", "1", "1"}}));
        press(d, IDC_MC_CANCEL);
    });
    EXPECT_EQ(cycle.size(), 2u) << "the deletion was in the working copy only";
}

TEST_F(MapCycleDlgTest, OkWithNoRowsEndsWithCancelAndAnEmptyCycle)
{
    cycle = {{1, 1, "a"}};
    int result = run([this](Dialog& d) {
        clickRow(d, IDC_MC_CYCLE, 0);
        desktop.expectMessage("Delete selected maps from cycle?", IDYES);
        press(d, IDC_MC_REMOVE);
        press(d, IDC_MC_OK);
    });
    // The result is IDCANCEL although the cycle was cleared, so a caller cannot take IDCANCEL to
    // mean that nothing changed.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(cycle.empty());
}

// A refused limit keeps the dialog open without touching the cycle, so Cancel after it leaves
// the cycle as it was.
TEST_F(MapCycleDlgTest, ALimitOutOfRangeIsRefusedBeforeTheCycleChanges)
{
    cycle = {{1, 1, "a"}, {2, 2, "b"}};
    int result = run([this](Dialog& d) {
        clickRow(d, IDC_MC_CYCLE, 0);
        desktop.expectMessage("Delete selected maps from cycle?", IDYES);
        // The working rows are now one short of the cycle. Had OK copied them before checking the
        // edits, the cycle would end with one entry, not two.
        press(d, IDC_MC_REMOVE);
        d.control(IDC_MC_LIMIT).setText("2000");
        desktop.expectMessage("Please enter an integer between -1 and 1024.", IDOK);
        press(d, IDC_MC_OK);
        EXPECT_FALSE(d.isEnded());
        press(d, IDC_MC_CANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(cycle.size(), 2u);
    EXPECT_EQ(cycle[0].mapName, "a");
}

TEST_F(MapCycleDlgTest, TheLimitEditsTakeDigitsAndTheMinusOfMinusOne)
{
    run([](Dialog& d) {
        // Typing replaces the "-1" the edit opened with; x and the semicolon are dropped on the
        // way, which leaves "12".
        typeInto(d, IDC_MC_TIME, "1x2;");
        EXPECT_EQ(d.control(IDC_MC_TIME).text(), "12");
        // The dialog tells the player to use -1; it must be possible to type it back.
        typeInto(d, IDC_MC_LIMIT, "-1");
        EXPECT_EQ(d.control(IDC_MC_LIMIT).text(), "-1");
        // A minus is taken in first place only, so the one after the 1 is dropped.
        typeInto(d, IDC_MC_LIMIT, "1-");
        EXPECT_EQ(d.control(IDC_MC_LIMIT).text(), "1");
        press(d, IDC_MC_CANCEL);
    });
}

TEST_F(MapCycleDlgTest, MapsThatCannotBePlayedInACycleAreRefusedWithAMessage)
{
    maps = {"q3dm1", "my map", "evil;quit"};
    run([this](Dialog& d) {
        clickRow(d, IDC_MC_MAPS, 0);
        clickRow(d, IDC_MC_MAPS, 1, Qt::ControlModifier);
        clickRow(d, IDC_MC_MAPS, 2, Qt::ControlModifier);
        desktop.expectMessage("These maps cannot be part of a map cycle: a name in the cycle may "
                              "not hold a blank, a semicolon, a double quote or a line break.\n"
                              "evil;quit\nmy map",
                              IDOK, "Map Not Added", MessageIcon::Warning);
        // One press both adds and refuses: q3dm1 goes in, while the other two share a single
        // message in their sorted order.
        press(d, IDC_MC_ADD);
        EXPECT_EQ(rows(d), (Rows{{"q3dm1", "-1", "-1"}}));
        press(d, IDC_MC_CANCEL);
    });
}

} // namespace
