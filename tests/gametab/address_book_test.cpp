#include "gametab/address_book.h"

#include "settings/settings_store.h"

#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>; // {alias, address}

Pairs pairsOf(const ServerList& list)
{
    Pairs pairs;
    for (const ServerEntry& entry : list)
        pairs.emplace_back(entry.alias, entry.address);
    return pairs;
}

class AddressBookTest : public ::testing::Test {
protected:
    TempDir dir;
    SettingsStore store{dir.path(), "kroveth.ini"};

    void putBook(std::string_view body)
    {
        dir.write("KrovethPerm.ini", "[AddressBook]\r\n" + std::string(body));
    }
    Pairs load()
    {
        ServerList list;
        LoadAddressBook(store, list, true);
        return pairsOf(list);
    }
};

TEST_F(AddressBookTest, RoundTripKeepsOrderAndDuplicates)
{
    ServerList book{{"Duel", "10.0.0.1:27960"},
                    {"CTF", "10.0.0.1:27960"},
                    {"Duel", "10.0.0.2"},
                    {"Lan Party", "192.168.1.20:27961"}};
    SaveAddressBook(store, book);
    EXPECT_EQ(load(), pairsOf(book));
}

TEST_F(AddressBookTest, SavingWritesBothListsInFull)
{
    SaveAddressBook(store, {{"Duel", "10.0.0.1"}, {"Duel", "10.0.0.1"}});
    EXPECT_EQ(store.ReadSetting("ServerAddressCount", "", "AddressBook", kPermanentSettingsFile),
              "2");
    EXPECT_EQ(store.ReadSetting("ServerNameCount", "", "AddressBook", kPermanentSettingsFile), "2");
    EXPECT_EQ(store.ReadSetting("ServerAddress1", "", "AddressBook", kPermanentSettingsFile),
              "10.0.0.1");
    EXPECT_EQ(store.ReadSetting("ServerName1", "", "AddressBook", kPermanentSettingsFile), "Duel");
}

TEST_F(AddressBookTest, SavingFewerEntriesShortensTheBook)
{
    SaveAddressBook(store, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    SaveAddressBook(store, {{"d", "4"}});
    EXPECT_EQ(load(), (Pairs{{"d", "4"}}));
}

TEST_F(AddressBookTest, SavingAnEmptyBookEmptiesIt)
{
    SaveAddressBook(store, {{"a", "1"}});
    SaveAddressBook(store, {});
    EXPECT_TRUE(load().empty());
}

struct LoadCase {
    const char* what;
    const char* body;
    Pairs expected;
};

class AddressBookLoadTest : public AddressBookTest,
                            public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AddressBookLoadTest, PairsTheListsByNumber)
{
    if (GetParam().body)
        putBook(GetParam().body);
    EXPECT_EQ(load(), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressBookLoadTest,
    ::testing::Values(
        LoadCase{"no file", nullptr, {}}, LoadCase{"an empty section", "", {}},
        LoadCase{"counts of zero", "ServerAddressCount=0\r\nServerNameCount=0\r\n", {}},
        LoadCase{"more names than addresses",
                 "ServerAddressCount=2\r\nServerAddress0=1.1.1.1\r\nServerAddress1=2.2.2.2\r\n"
                 "ServerNameCount=3\r\nServerName0=one\r\nServerName1=two\r\nServerName2=three\r\n",
                 {{"one", "1.1.1.1"}, {"two", "2.2.2.2"}}},
        LoadCase{"more addresses than names",
                 "ServerAddressCount=2\r\nServerAddress0=1.1.1.1\r\nServerAddress1=2.2.2.2\r\n"
                 "ServerNameCount=1\r\nServerName0=one\r\n",
                 {{"one", "1.1.1.1"}}},
        LoadCase{"an address missing in the middle",
                 "ServerAddressCount=3\r\nServerAddress0=1.1.1.1\r\nServerAddress2=3.3.3.3\r\n"
                 "ServerNameCount=3\r\nServerName0=one\r\nServerName1=two\r\nServerName2=three\r\n",
                 {{"one", "1.1.1.1"}, {"three", "3.3.3.3"}}},
        LoadCase{"a name missing in the middle",
                 "ServerAddressCount=3\r\nServerAddress0=1.1.1.1\r\nServerAddress1=2.2.2.2\r\n"
                 "ServerAddress2=3.3.3.3\r\n"
                 "ServerNameCount=3\r\nServerName0=one\r\nServerName2=three\r\n",
                 {{"one", "1.1.1.1"}, {"three", "3.3.3.3"}}},
        LoadCase{"a missing entry in each list",
                 "ServerAddressCount=3\r\nServerAddress1=2.2.2.2\r\nServerAddress2=3.3.3.3\r\n"
                 "ServerNameCount=3\r\nServerName0=one\r\nServerName1=two\r\n",
                 {{"two", "2.2.2.2"}}},
        LoadCase{"an entry stored as not found",
                 "ServerAddressCount=2\r\nServerAddress0=<not found>\r\nServerAddress1=2.2.2.2\r\n"
                 "ServerNameCount=2\r\nServerName0=one\r\nServerName1=two\r\n",
                 {{"two", "2.2.2.2"}}},
        LoadCase{"keys in any case and order",
                 "servernamecount=2\r\nSERVERNAME1=two\r\nservername0=one\r\n"
                 "serveraddresscount=2\r\nserveraddress1=2.2.2.2\r\nServerAddress0=1.1.1.1\r\n",
                 {{"one", "1.1.1.1"}, {"two", "2.2.2.2"}}},
        LoadCase{"no names at all", "ServerAddressCount=1\r\nServerAddress0=1.1.1.1\r\n", {}}),
    CaseName());

TEST_F(AddressBookTest, MissingBookAppendsNothing)
{
    ServerList list{{"kept", "1.2.3.4"}};
    LoadAddressBook(store, list, false);
    EXPECT_EQ(pairsOf(list), (Pairs{{"kept", "1.2.3.4"}}));
    LoadAddressBook(store, list, true);
    EXPECT_TRUE(list.empty());
}

TEST_F(AddressBookTest, ClearFirstReplacesOtherwiseAppends)
{
    SaveAddressBook(store, {{"a", "1"}, {"b", "2"}});
    ServerList list{{"old", "0"}};
    LoadAddressBook(store, list, false);
    EXPECT_EQ(pairsOf(list), (Pairs{{"old", "0"}, {"a", "1"}, {"b", "2"}}));
    LoadAddressBook(store, list, true);
    EXPECT_EQ(pairsOf(list), (Pairs{{"a", "1"}, {"b", "2"}}));
}

TEST(AddressBookDisplayText, AliasThenAddressInBrackets)
{
    EXPECT_EQ(DisplayText({"Duel", "10.0.0.1:27960"}), "Duel [10.0.0.1:27960]");
    EXPECT_EQ(DisplayText({"", ""}), " []");
}

// ---- resolving an alias -------------------------------------------------------------------------

struct ResolveCase {
    const char* what;
    const char* host;
    const char* expected;
};

class ResolveServerAliasTest : public AddressBookTest,
                               public ::testing::WithParamInterface<ResolveCase> {
protected:
    void SetUp() override
    {
        SaveAddressBook(store, {{"Duel", "10.0.0.1:27960"},
                                {"ctf server", "ctf.example.org"},
                                {"DUEL", "10.0.0.2"},
                                {"Ümlaut", "10.0.0.3"}});
    }
};

TEST_P(ResolveServerAliasTest, GivesTheFirstMatchingAddress)
{
    EXPECT_EQ(ResolveServerAlias(store, GetParam().host), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveServerAliasTest,
    ::testing::Values(ResolveCase{"same case, first of two", "Duel", "10.0.0.1:27960"},
                      ResolveCase{"other case, still the first", "DUEL", "10.0.0.1:27960"},
                      ResolveCase{"lower case", "duel", "10.0.0.1:27960"},
                      ResolveCase{"with a blank", "CTF Server", "ctf.example.org"},
                      ResolveCase{"only ASCII letters fold", "üMLAUT", "üMLAUT"},
                      ResolveCase{"other bytes match as they are", "ÜMLAUT", "10.0.0.3"},
                      ResolveCase{"no match", "q3.example.org:27960", "q3.example.org:27960"},
                      ResolveCase{"a prefix is no match", "Due", "Due"},
                      ResolveCase{"an address is no alias", "10.0.0.2", "10.0.0.2"},
                      ResolveCase{"empty host", "", ""}),
    CaseName());

TEST_F(AddressBookTest, ResolvingWithoutABookGivesTheHost)
{
    EXPECT_EQ(ResolveServerAlias(store, "Duel"), "Duel");
    putBook("");
    EXPECT_EQ(ResolveServerAlias(store, "Duel"), "Duel");
}

TEST_F(AddressBookTest, ResolvingReadsTheFileEachTime)
{
    SaveAddressBook(store, {{"home", "1.1.1.1"}});
    EXPECT_EQ(ResolveServerAlias(store, "home"), "1.1.1.1");
    SaveAddressBook(store, {{"home", "2.2.2.2"}});
    EXPECT_EQ(ResolveServerAlias(store, "HOME"), "2.2.2.2");
}

} // namespace

namespace {

// ---- the game's favourites --------------------------------------------------------------------

struct FavouritesCase {
    const char* what;
    const char* config;
    std::vector<std::string> favourites;
};

class GameFavouritesTest : public ::testing::TestWithParam<FavouritesCase> {};

TEST_P(GameFavouritesTest, ReadsTheSlotsAsTheEngineDoes)
{
    EXPECT_EQ(GameFavourites(GetParam().config), GetParam().favourites);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameFavouritesTest,
    ::testing::Values(FavouritesCase{"a real q3config.cfg's lines",
                                     "// generated by quake, do not modify\r\n"
                                     "unbindall\r\n"
                                     "bind TAB \"+scores\"\r\n"
                                     "seta server1 \"192.168.1.5:27960\"\r\n"
                                     "seta server2 \"q3.example.org\"\r\n"
                                     "seta server3 \"\"\r\n"
                                     "seta sensitivity \"5\"\r\n",
                                     {"192.168.1.5:27960", "q3.example.org"}},
                      FavouritesCase{"tabs, a comment after the value and slot order",
                                     "seta\tserver16\t\"last.example.org\"\t// mine\n"
                                     "  SETA Server2 first.example.org // bare value\n",
                                     {"first.example.org", "last.example.org"}},
                      FavouritesCase{"commands after ';' and a commented-out line",
                                     "set r_mode 4; seta server4 \"a.example.org\"\n"
                                     "//seta server5 \"commented.example.org\"\n",
                                     {"a.example.org"}},
                      FavouritesCase{"the last setting of a slot wins and doubles go",
                                     "seta server1 old.example.org\nseta server1 new.example.org\n"
                                     "seta server2 NEW.example.org\n",
                                     {"new.example.org"}},
                      FavouritesCase{
                          "no such slots",
                          "seta server0 \"zero\"\nseta server17 \"x\"\nseta server01 \"y\"\n"
                          "seta serverx \"z\"\nseta server1\n",
                          {}}),
    CaseName());

TEST(AddGameFavouritesTest, AddsOnlyNewAddressesWithTheAddressAsAlias)
{
    ServerList list{{"home", "192.168.1.5:27960"}};
    EXPECT_EQ(AddGameFavourites(list, {"192.168.1.5:27960", "Q3.example.org", "q3.EXAMPLE.org"}),
              1u);
    EXPECT_EQ(pairsOf(list),
              (Pairs{{"home", "192.168.1.5:27960"}, {"Q3.example.org", "Q3.example.org"}}));
}

TEST(GameFavouritesConfigTest, WritesSafeLinesAndLeavesOutWhatWouldAddACommand)
{
    ServerList list{{"home", "192.168.1.5:27960"},
                    {"q3.example.org", "q3.example.org"},
                    {"evil", "1.2.3.4\";quit;\""},
                    {"bad\nalias", "5.6.7.8"},
                    {"semi", "9.9.9.9;quit"}};
    GameFavouritesExport exported = GameFavouritesConfig(list);
    EXPECT_EQ(exported.text, "// The Kroveth address book as the game's favourites: \"exec\" this "
                             "file in the game's console.\r\n"
                             "seta server1 \"192.168.1.5:27960\" // home\r\n"
                             "seta server2 \"q3.example.org\"\r\n"
                             "seta server3 \"5.6.7.8\"\r\n");
    EXPECT_EQ(exported.written, 3u);
    EXPECT_EQ(exported.leftOut.size(), 2u);
    EXPECT_EQ(GameFavourites(exported.text),
              (std::vector<std::string>{"192.168.1.5:27960", "q3.example.org", "5.6.7.8"}))
        << "the game reads back what was written";

    ServerList many;
    for (int i = 0; i < 20; ++i)
        many.push_back({"s", "10.0.0." + std::to_string(i)});
    EXPECT_EQ(GameFavouritesConfig(many).written, size_t(kGameFavouriteSlots));
}

} // namespace
