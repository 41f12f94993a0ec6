#pragma once

#include "platform/menu.h"

// The menu resources; each is a menu bar whose first popup is the menu shown.
enum MenuId : int {
    IDR_MAP_MENU = 132,
    IDR_MAIN_MENU = 136,
    IDR_CONFIG_MENU = 137,
    IDR_LAUNCH_MENU = 138,
    IDR_COMMAND_MENU = 145,
    IDR_HOST_MENU = 149,
};

enum MenuCommand : int {
    ID_DEMOS_PLACEHOLDER = 32771,
    ID_REFRESH_MAPS_LIST = 32772,
    ID_RANDOM_MAP = 32773,
    ID_OPEN_GAME_FOLDER = 32778,
    ID_OPEN_BASE_FOLDER = 32779,
    ID_REFRESH_MODS = 32780,
    ID_SHOW_ALL_MAPS = 32781,
    ID_SHOW_BASE_MAPS = 32782,
    ID_SHOW_MOD_MAPS = 32783,
    ID_OPTIONS = 32784,
    ID_LOAD_PROFILE = 32785,
    ID_SAVE_PROFILE = 32786,
    ID_LOAD_SETTINGS = 32787,
    ID_SAVE_SETTINGS = 32788,
    ID_EXIT = 32789,
    ID_EXIT_WITHOUT_SAVING = 32790,
    ID_NEW_BASE_CONFIG = 32791,
    ID_VIEW_COMMAND_LINE = 32793,
    ID_MAKE_BATCH_FILE = 32794,
    ID_EXEC_BASE_PLACEHOLDER = 32795,
    ID_EXEC_MOD_PLACEHOLDER = 32796,
    ID_STANDARD_LOGFILE = 32799,
    ID_STANDARD_CHEATS = 32800,
    ID_HOST_PLACEHOLDER = 32802,
    ID_NEW_MOD_CONFIG = 32803,
    ID_DELETE_CURRENT_MOD = 32824,
    ID_EDIT_MAP_CYCLE = 32825,
    ID_BROWSE_MAPS = 32826,
    // The running game, in the Launch button's menu.
    ID_SHOW_GAME_LOG = 32850,
    ID_STOP_GAME = 32851,
    ID_SERVER_CONSOLE = 32853,
    // The server browser, in the main menu and the host name's menu.
    ID_FIND_SERVERS = 32852,
    // (32853 belongs to the Server Console.)
    ID_MAKE_DESKTOP_SHORTCUT = 32854,
    // The mods of the Game Dir list in "Open Dir": this id plus the entry's index.
    ID_OPEN_MOD_FOLDER_FIRST = 15000,
};

// Sub-menu 0 of a menu resource, loaded afresh.
Menu LoadPopupMenu(int menuId);
