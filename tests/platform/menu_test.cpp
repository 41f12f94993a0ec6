#include "platform/menu.h"

#include <gtest/gtest.h>

namespace {

const MenuTemplate kTemplate{
    {0, "Open Dir", {{32778, "Quake3"}, {0, "", {}, true}, {32779, "BaseQ3"}}},
    {32784, "Options"},
    {32790, "Exit Without Saving"},
};

TEST(MenuTest, BuiltFromATemplateAndChangedByCommandId)
{
    Menu menu(kTemplate);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu.at(0).subMenu->size(), 3u);
    EXPECT_TRUE(menu.at(0).subMenu->at(1).separator);

    EXPECT_TRUE(menu.modify(32779, 32779, "DemoQ3"));
    EXPECT_EQ(menu.find(32779)->text, "DemoQ3") << "found inside the sub-menu";
    EXPECT_TRUE(menu.enable(32784, false));
    EXPECT_FALSE(menu.find(32784)->enabled);
    EXPECT_TRUE(menu.check(32790, true));
    EXPECT_TRUE(menu.remove(32778));
    EXPECT_EQ(menu.at(0).subMenu->size(), 2u);
    EXPECT_FALSE(menu.remove(12345));
    EXPECT_EQ(menu.find(12345), nullptr);

    menu.subMenuAt(0)->append(15000, "cpma");
    menu.insert(1, 32825, "Edit Map Cycle");
    EXPECT_EQ(menu.at(1).text, "Edit Map Cycle");
    EXPECT_EQ(menu.find(15000)->text, "cpma");
}

TEST(MenuTest, CopiesAreIndependent)
{
    Menu original(kTemplate);
    Menu copy = original;
    copy.modify(32778, 1, "changed");
    copy.enableAll(false);
    EXPECT_EQ(original.find(32778)->text, "Quake3");
    EXPECT_TRUE(original.find(32779)->enabled);
    EXPECT_FALSE(copy.find(32779)->enabled);
}

} // namespace
