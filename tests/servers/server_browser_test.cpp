#include "servers/server_browser.h"

#include "support/scripted_finder.h"

#include <gtest/gtest.h>

namespace {

using servers::BrowserFilter;
using servers::BrowserSort;
using servers::ServerRecord;

std::vector<ServerRecord> Sample()
{
    std::vector<ServerRecord> r = {
        AnsweredServer("10.0.0.1:27960", "^1Red ^7Duel", "q3dm17", 2, 2, 40),
        AnsweredServer("10.0.0.2:27960", "Empty CTF", "q3ctf1", 0, 16, 15, "cpma"),
        AnsweredServer("10.0.0.3:27960", "bots only", "q3dm6", 3, 8, 90, "baseq3", 3),
        AnsweredServer("10.0.0.4:27960", "Locked", "q3tourney2", 1, 4, 25, "", 0, true),
    };
    ServerRecord silent;
    silent.address = "10.0.0.5:27960";
    silent.state = ServerRecord::State::NoAnswer;
    r.push_back(silent);
    return r;
}

std::vector<std::string> Listed(const BrowserFilter& filter, const BrowserSort& sort = {})
{
    static const std::vector<ServerRecord> records = Sample();
    std::vector<const ServerRecord*> pointers;
    for (const ServerRecord& r : records)
        pointers.push_back(&r);
    std::vector<std::string> addresses;
    for (size_t i : servers::ListedRows(pointers, filter, sort))
        addresses.push_back(records[i].address.substr(7, 1)); // the server's number
    return addresses;
}

struct FilterCase {
    const char* name;
    BrowserFilter filter;
    std::vector<std::string> listed; // in ping order
};

class BrowserFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(BrowserFilterTest, ListsTheAnsweredServersThatPass)
{
    EXPECT_EQ(Listed(GetParam().filter), GetParam().listed);
}

BrowserFilter Hide(bool empty, bool full, bool password)
{
    BrowserFilter f;
    f.hideEmpty = empty;
    f.hideFull = full;
    f.hidePassword = password;
    return f;
}
BrowserFilter Text(std::string text)
{
    BrowserFilter f;
    f.text = std::move(text);
    return f;
}
BrowserFilter Mod(std::string mod)
{
    BrowserFilter f;
    f.modOnly = std::move(mod);
    f.baseDir = "BASEQ3";
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, BrowserFilterTest,
    ::testing::Values(
        FilterCase{"none_but_the_silent_server", {}, {"2", "4", "1", "3"}},
        FilterCase{"empty_counts_bots_as_nobody", Hide(true, false, false), {"4", "1"}},
        FilterCase{"full", Hide(false, true, false), {"2", "4", "3"}},
        FilterCase{"password", Hide(false, false, true), {"2", "1", "3"}},
        FilterCase{"text_in_the_name_without_colours", Text("red duel"), {"1"}},
        FilterCase{"text_in_the_map", Text("CTF1"), {"2"}},
        FilterCase{"text_in_the_address", Text("10.0.0.4"), {"4"}},
        FilterCase{"text_nowhere", Text("zzz"), {}},
        FilterCase{"base_game_includes_its_own_folder_name", Mod(""), {"4", "1", "3"}},
        FilterCase{"one_mod_without_case", Mod("CPMA"), {"2"}}),
    [](const auto& test) { return std::string(test.param.name); });

struct SortCase {
    int column;
    bool ascending;
    std::vector<std::string> listed;
};

class BrowserSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(BrowserSortTest, SortsByTheColumn)
{
    EXPECT_EQ(Listed({}, {GetParam().column, GetParam().ascending}), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, BrowserSortTest,
    ::testing::Values(SortCase{servers::ColumnName, true, {"3", "2", "4", "1"}},
                      SortCase{servers::ColumnName, false, {"1", "4", "2", "3"}},
                      SortCase{servers::ColumnPing, false, {"3", "1", "4", "2"}},
                      SortCase{servers::ColumnPlayers, true, {"2", "4", "1", "3"}},
                      SortCase{servers::ColumnMap, true, {"2", "1", "3", "4"}},
                      SortCase{servers::ColumnPassword, false, {"4", "3", "2", "1"}}));

TEST(BrowserRowTest, ShowsTheNameWithoutColoursAndEveryColumn)
{
    ServerRecord r =
        AnsweredServer("10.0.0.1:27960", "^1Red^7 Duel", "q3dm17", 3, 8, 42, "cpma", 1, true);
    r.summary.gameType = 4;
    EXPECT_EQ(servers::RowTexts(r),
              (std::vector<std::string>{"Red Duel", "q3dm17", "CTF", "3/8", "1", "42", "cpma",
                                        "yes", "10.0.0.1:27960"}));
}

TEST(BrowserMastersTest, TheGamesOwnThenTheOptionsEachOnce)
{
    EXPECT_EQ(servers::BrowserMasterList("BASEQ3", "", ""),
              std::vector<std::string>{"master.ioquake3.org:27950"});
    EXPECT_EQ(servers::BrowserMasterList("BaseOA", "", ""),
              std::vector<std::string>{"dpmaster.deathmask.net:27950"});
    EXPECT_EQ(servers::BrowserMasterList("BASEQ3", "MASTER.ioquake3.org", ""),
              std::vector<std::string>{"master.ioquake3.org:27950"})
        << "the option naming the game's own master adds nothing";
    EXPECT_EQ(servers::BrowserMasterList("BASEQ3", "m.example.org:27951",
                                         "127.0.0.1:27950, ,m.example.org:27951;[::1]"),
              (std::vector<std::string>{"master.ioquake3.org:27950", "m.example.org:27951",
                                        "127.0.0.1:27950", "[::1]:27950"}));
    EXPECT_EQ(servers::BrowserMasterList("BASEOA", "", "127.0.0.1:27950", false),
              std::vector<std::string>{"127.0.0.1:27950"})
        << "without the game's own master only the options' are asked";
    EXPECT_TRUE(servers::BrowserMasterList("BASEOA", "", "", false).empty());
    EXPECT_EQ(servers::BrowserProtocol("BASEOA"), 71);
    EXPECT_EQ(servers::BrowserProtocol("BASEQ3"), 68);
    EXPECT_EQ(servers::BrowserProtocol("DEMOQ3"), 68);
}

} // namespace
