#pragma once

#include "platform/menu.h"

// The menu resources; each is a menu bar whose first popup is the menu shown.
enum MenuId : int {
    IDR_MAP_MENU = 132,
    IDR_CONFIG_MENU = 137,
    IDR_LAUNCH_MENU = 138,
    IDR_COMMAND_MENU = 145,
    IDR_HOST_MENU = 149,
};

enum MenuCommand : int {
    ID_DEMOS_PLACEHOLDER = 32771,
    ID_REFRESH_MAPS_LIST = 32772,
    ID_RANDOM_MAP = 32773,
    ID_NEW_BASE_CONFIG = 32791,
    ID_VIEW_COMMAND_LINE = 32793,
    ID_MAKE_BATCH_FILE = 32794,
    ID_EXEC_BASE_PLACEHOLDER = 32795,
    ID_EXEC_MOD_PLACEHOLDER = 32796,
    ID_STANDARD_LOGFILE = 32799,
    ID_STANDARD_CHEATS = 32800,
    ID_HOST_PLACEHOLDER = 32802,
    ID_NEW_MOD_CONFIG = 32803,
    ID_EDIT_MAP_CYCLE = 32825,
};

// Sub-menu 0 of a menu resource, loaded afresh.
Menu LoadPopupMenu(int menuId);
