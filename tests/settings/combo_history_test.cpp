#include "settings/combo_history.h"
#include "settings/settings_store.h"

#include "support/fake_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::string>;

struct HistoryCase {
    const char* what;
    Items before;
    const char* text;
    int limit;
    Items after;
};

class AddComboHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(AddComboHistoryTest, MovesTheTextToTheTop)
{
    FakeList list;
    list.items = GetParam().before;
    AddComboHistory(GetParam().text, list, GetParam().limit);
    EXPECT_EQ(list.items, GetParam().after) << GetParam().what;
}

Items numbered(int n)
{
    Items items;
    for (int i = 0; i < n; ++i)
        items.push_back("entry" + std::to_string(i));
    return items;
}

Items fullHistoryAfterNew()
{
    Items items = numbered(14);
    items.insert(items.begin(), "new");
    return items;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddComboHistoryTest,
    ::testing::Values(
        HistoryCase{"empty text does nothing", {"a"}, "", 15, {"a"}},
        HistoryCase{"new text on top", {"a", "b"}, "c", 15, {"c", "a", "b"}},
        HistoryCase{"existing entry moves up", {"a", "b", "c"}, "b", 15, {"b", "a", "c"}},
        HistoryCase{"an entry the text begins, without case, goes",
                    {"QUAKE server deluxe", "other"},
                    "quake",
                    15,
                    {"quake", "other"}},
        HistoryCase{"only the first such entry goes", {"ab", "abc"}, "a", 15, {"a", "abc"}},
        HistoryCase{"already first stays", {"a", "b"}, "a", 15, {"a", "b"}},
        HistoryCase{"first in another case takes the text's", {"A", "b"}, "a", 15, {"a", "b"}},
        HistoryCase{
            "already first, the list still cut to the limit", {"a", "b", "c"}, "a", 2, {"a", "b"}},
        HistoryCase{"the last entry drops at the limit", numbered(15), "new", 15,
                    fullHistoryAfterNew()}));

TEST(ComboListTest, LoadAppendsAndSaveTakesTheFirstEntries)
{
    TempDir dir;
    SettingsStore store(dir.path(), "kroveth.ini");
    FakeList list;
    list.items = {"a", "b", "a", "c"};
    store.SaveComboList(list, "HostName", 3, "General", "KrovethPerm.ini", false);
    FakeList loaded;
    loaded.items = {"kept"};
    store.LoadComboList(loaded, "HostName", "General", "KrovethPerm.ini");
    EXPECT_EQ(loaded.items, (Items{"kept", "a", "b"})) << "three taken, the duplicate dropped";
    EXPECT_EQ(list.items, (Items{"a", "b", "a", "c"})) << "the box itself is not changed";
}

} // namespace
