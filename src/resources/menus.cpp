#include "resources/menus.h"

namespace {

const MenuTemplateItem kSeparator{0, "", {}, true};

const MenuTemplate& mapMenu()
{
    static const MenuTemplate menu{
        {0, "Demos", {{ID_DEMOS_PLACEHOLDER, "<--------------->"}}},
        {ID_REFRESH_MAPS_LIST, "Refresh Maps List"},
        {ID_RANDOM_MAP, "Random Map"},
    };
    return menu;
}

const MenuTemplate& configMenu()
{
    static const MenuTemplate menu{
        {0, "BaseQ3", {kSeparator, {ID_NEW_BASE_CONFIG, "New..."}}},
        {0, "Mod Dir", {kSeparator, {ID_NEW_MOD_CONFIG, "New..."}}},
    };
    return menu;
}

const MenuTemplate& launchMenu()
{
    static const MenuTemplate menu{
        {ID_VIEW_COMMAND_LINE, "View Command Line"},
        {ID_MAKE_BATCH_FILE, "Make Batch File"},
    };
    return menu;
}

const MenuTemplate& commandMenu()
{
    static const MenuTemplate menu{
        {0, "Standard", {{ID_STANDARD_LOGFILE, "+set logfile 1"}, {ID_STANDARD_CHEATS, "+set cheats 1"}}},
        {0,
         "+exec",
         {{0, "baseq3", {{ID_EXEC_BASE_PLACEHOLDER, "-----------"}, {ID_EXEC_BASE_PLACEHOLDER, "-----------"}}},
          {0, "<mod dir>", {{ID_EXEC_MOD_PLACEHOLDER, "---------------"}, {ID_EXEC_MOD_PLACEHOLDER, "---------------"}}}}},
    };
    return menu;
}

const MenuTemplate& hostMenu()
{
    static const MenuTemplate menu{{ID_HOST_PLACEHOLDER, "--------------"}};
    return menu;
}

} // namespace

Menu LoadPopupMenu(int menuId)
{
    switch (menuId) {
    case IDR_MAP_MENU: return Menu(mapMenu());
    case IDR_CONFIG_MENU: return Menu(configMenu());
    case IDR_LAUNCH_MENU: return Menu(launchMenu());
    case IDR_COMMAND_MENU: return Menu(commandMenu());
    case IDR_HOST_MENU: return Menu(hostMenu());
    default: return Menu();
    }
}
