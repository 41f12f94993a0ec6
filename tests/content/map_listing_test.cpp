#include "content/map_listing.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

MapIndexEntry map(std::string name, std::string longName = {}, std::vector<std::string> types = {},
                  bool record = true)
{
    MapIndexEntry entry;
    entry.name = std::move(name);
    entry.copies.push_back({"", "", "/game/baseq3/maps/" + entry.name + ".bsp"});
    if (record) {
        ArenaRecord arena;
        arena.map = entry.name;
        arena.longName = std::move(longName);
        arena.types = std::move(types);
        entry.arena = std::move(arena);
    }
    return entry;
}

TEST(ArenaGameTypeTest, NamesTheEngineGameTypesAsTheRecordsDo)
{
    const std::vector<std::pair<int, std::string_view>> table = {
        {0, "ffa"},         {1, "tourney"},        {2, "single"},   {3, "team"},
        {4, "ctf"},         {5, "oneflag"},        {6, "overload"}, {7, "harvester"},
        {8, "elimination"}, {9, "ctfelimination"}, {10, "lms"},     {11, "dd"},
        {12, "dom"},        {13, "pos"},           {14, ""},        {-1, ""},
        {256, ""}};
    for (const auto& [number, name] : table)
        EXPECT_EQ(ArenaGameType(number), name) << number;
}

TEST(FilterGameTypesTest, OffersTheEngineTypesInOrderThenTheOthersByName)
{
    std::vector<MapIndexEntry> maps = {map("a", "A", {"ctf", "zombies", "ffa"}),
                                       map("b", "B", {"TOURNEY", "ffa", "capture"}),
                                       map("c", "", {}, false)};
    EXPECT_EQ(FilterGameTypes(maps, ""),
              (std::vector<std::string>{"ffa", "tourney", "ctf", "capture", "zombies"}));
    // The tab's type is offered even when no record lists it, so the filter can follow the tab.
    EXPECT_EQ(FilterGameTypes(maps, "team"),
              (std::vector<std::string>{"ffa", "tourney", "team", "ctf", "capture", "zombies"}));
    EXPECT_TRUE(FilterGameTypes({}, "").empty());
}

struct MatchCase {
    const char* what;
    std::string text;
    std::string type;
    bool withRecord;
    bool matches;
};

class MapMatchesTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MapMatchesTest, FiltersByNamesAndType)
{
    const MatchCase& c = GetParam();
    MapIndexEntry entry = map("oa_dm1", "Place of Two Deaths", {"ffa", "Tourney"}, c.withRecord);
    EXPECT_EQ(MapMatches(entry, c.text, c.type), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MapMatchesTest,
    ::testing::Values(MatchCase{"everything", "", "", true, true},
                      MatchCase{"part of the file name", "dm1", "", true, true},
                      MatchCase{"file name in another case", "OA_DM", "", true, true},
                      MatchCase{"part of the long name", "two deaths", "", true, true},
                      MatchCase{"neither name", "castle", "", true, false},
                      MatchCase{"a type of the record", "", "ffa", true, true},
                      MatchCase{"a type in another case", "", "tourney", true, true},
                      MatchCase{"a type the record lacks", "", "ctf", true, false},
                      MatchCase{"no record passes any type", "", "ctf", false, true},
                      MatchCase{"no record and no long name", "deaths", "", false, false},
                      MatchCase{"text and type both", "dm1", "ffa", true, true},
                      MatchCase{"text matches, type does not", "dm1", "ctf", true, false}),
    CaseName());

TEST(MapTitleTest, LeadsWithTheLongNameElseTheFileName)
{
    EXPECT_EQ(MapTitle(map("oa_dm1", "Place of Two Deaths")), "Place of Two Deaths");
    EXPECT_EQ(MapTitle(map("oa_dm1", "")), "oa_dm1");
    EXPECT_EQ(MapTitle(map("oa_dm1", "", {}, false)), "oa_dm1");
}

TEST(CopiesNoteTest, SaysHowManyCopiesAndWhichOneTheEnginePlays)
{
    MapIndexEntry once = map("aggressor");
    EXPECT_EQ(CopiesNote(once), "");
    EXPECT_EQ(PlayedCopyPlace(once), "/game/baseq3/maps/aggressor.bsp");

    MapIndexEntry twice = once;
    twice.copies = {{"/oa/baseoa/pak1-maps.pk3", "maps/aggressor.bsp", ""},
                    {"/oa/baseoa/pak6-patch088.pk3", "maps/aggressor.bsp", ""}};
    twice.playedCopy = 1;
    EXPECT_EQ(CopiesNote(twice), "2 copies; plays pak6-patch088.pk3");
    twice.copies.push_back({"", "", "/home/.openarena/baseoa/maps/aggressor.bsp"});
    twice.playedCopy = 2;
    EXPECT_EQ(CopiesNote(twice), "3 copies; plays /home/.openarena/baseoa/maps/aggressor.bsp");
}

} // namespace
