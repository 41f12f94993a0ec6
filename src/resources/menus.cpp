#include "resources/menus.h"

namespace {

const MenuTemplateItem kSeparator{0, "", {}, true};

const MenuTemplate& mainMenu()
{
    static const MenuTemplate menu{
        {0,
         "Open Dir",
         {{ID_OPEN_GAME_FOLDER, "Quake3"}, kSeparator, {ID_OPEN_BASE_FOLDER, "BaseQ3"}}},
        {0,
         "Refresh/Display",
         {{ID_REFRESH_MODS, "Mods"},
          {ID_SHOW_ALL_MAPS, "All Maps"},
          {ID_SHOW_BASE_MAPS, "Maps in 'BaseQ3'"},
          {ID_SHOW_MOD_MAPS, "Maps in <mod dir>"}}},
        kSeparator,
        {ID_OPTIONS, "Options"},
        {ID_EDIT_MAP_CYCLE, "Edit Map Cycle"},
        {ID_FIND_SERVERS, "Find Servers..."},
        {ID_DELETE_CURRENT_MOD, "Delete Current Mod"},
        kSeparator,
        {0, "Profile", {{ID_LOAD_PROFILE, "Load"}, {ID_SAVE_PROFILE, "Save"}}},
        {0, "Settings", {{ID_LOAD_SETTINGS, "Load"}, {ID_SAVE_SETTINGS, "Save"}}},
        kSeparator,
        {ID_EXIT, "Exit"},
        {ID_EXIT_WITHOUT_SAVING, "Exit Without Saving"},
    };
    return menu;
}

const MenuTemplate& mapMenu()
{
    static const MenuTemplate menu{
        {0, "Demos", {{ID_DEMOS_PLACEHOLDER, "<--------------->"}}},
        {ID_REFRESH_MAPS_LIST, "Refresh Maps List"},
        {ID_RANDOM_MAP, "Random Map"},
        kSeparator,
        {ID_BROWSE_MAPS, "Browse Maps..."},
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
        {ID_MAKE_DESKTOP_SHORTCUT, "Make Desktop Shortcut"},
        kSeparator,
        {ID_SHOW_GAME_LOG, "Show Game Log"},
        {ID_STOP_GAME, "Stop Game"},
        {ID_SERVER_CONSOLE, "Server Console"},
    };
    return menu;
}

const MenuTemplate& commandMenu()
{
    static const MenuTemplate menu{
        {0,
         "Standard",
         {{ID_STANDARD_LOGFILE, "+set logfile 1"}, {ID_STANDARD_CHEATS, "+set cheats 1"}}},
        {0,
         "+exec",
         {{0,
           "baseq3",
           {{ID_EXEC_BASE_PLACEHOLDER, "-----------"}, {ID_EXEC_BASE_PLACEHOLDER, "-----------"}}},
          {0,
           "<mod dir>",
           {{ID_EXEC_MOD_PLACEHOLDER, "---------------"},
            {ID_EXEC_MOD_PLACEHOLDER, "---------------"}}}}},
    };
    return menu;
}

const MenuTemplate& hostMenu()
{
    static const MenuTemplate menu{
        {ID_HOST_PLACEHOLDER, "--------------"},
        kSeparator,
        {ID_FIND_SERVERS, "Find Servers..."},
    };
    return menu;
}

} // namespace

Menu LoadPopupMenu(int menuId)
{
    switch (menuId) {
    case IDR_MAIN_MENU: {
        Menu menu(mainMenu());
        menu.enable(ID_DELETE_CURRENT_MOD, false); // has no action
        return menu;
    }
    case IDR_MAP_MENU:
        return Menu(mapMenu());
    case IDR_CONFIG_MENU:
        return Menu(configMenu());
    case IDR_LAUNCH_MENU:
        return Menu(launchMenu());
    case IDR_COMMAND_MENU:
        return Menu(commandMenu());
    case IDR_HOST_MENU:
        return Menu(hostMenu());
    default:
        return Menu();
    }
}
