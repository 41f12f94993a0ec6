#include "content/menu_item_list.h"

#include "platform/menu.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuItemListTest, CommandIdsFromTheFirstIdAndBack)
{
    CMenuItemList demos(11000);
    demos.AddAll({"a.dm3", "b.dm3"});
    EXPECT_EQ(demos.GetCount(), 2);
    EXPECT_EQ(demos.GetText(11001), "b.dm3");
    EXPECT_TRUE(demos.Holds(11000));
    EXPECT_FALSE(demos.Holds(11002));
    EXPECT_EQ(demos.GetText(10999), "");
    demos.Clear();
    EXPECT_EQ(demos.GetCount(), 0);
}

TEST(MenuItemListTest, InsertedAboveTheSeparatorOrAtTheEnd)
{
    CMenuItemList configs(10000);
    configs.AddAll({"autoexec.cfg", "duel.cfg"});
    Menu withNew;
    withNew.appendSeparator();
    withNew.append(32791, "New...");
    configs.InsertInto(withNew);
    ASSERT_EQ(withNew.size(), 4u);
    EXPECT_EQ(withNew.at(0).text, "autoexec.cfg");
    EXPECT_EQ(withNew.at(0).id, 10000);
    EXPECT_EQ(withNew.at(1).id, 10001);
    EXPECT_TRUE(withNew.at(2).separator);

    Menu empty;
    configs.InsertInto(empty);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_EQ(empty.at(1).text, "duel.cfg");
}

} // namespace
