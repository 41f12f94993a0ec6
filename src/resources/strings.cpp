#include "resources/strings.h"

#include "resources/ids.h"

std::string_view LoadString(int id)
{
    switch (id) {
    case IDC_RENAME: return "Rename the current map or demo";
    case IDC_DELETE: return "Delete the current map or demo.";
    case IDC_MAP_MENU: return "Quick access to installed demos and map commands.";
    case IDC_LAUNCH: return "Launch Quake3 with the current settings.";
    case IDC_GAME_DIR: return "Select the game (mod) you want to use with Quake3.";
    case IDC_EXTRA_ARGS: return "Enter any extra command line arguments you want to pass to Quake3.";
    case IDC_CMD_MENU: return "Insert useful commands to the command line.";
    case IDC_USE_MAP_CYCLE: return "Use a Map Cycle";
    case IDC_EXIT_ON_LAUNCH: return "Close Kroveth when Quake3 is launched";
    case IDC_SAVE_ON_EXIT: return "Save current settings when Kroveth is closed";
    default: return {};
    }
}
