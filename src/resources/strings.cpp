#include "resources/strings.h"

#include "resources/ids.h"

std::string_view LoadString(int id)
{
    switch (id) {
    case IDC_RENAME:
        return "Rename the current map or demo";
    case IDC_DELETE:
        return "Delete the current map or demo.";
    case IDC_MAP_MENU:
        return "Quick access to installed demos and map commands.";
    case IDC_LAUNCH:
        return "Launch Quake3 with the current settings.";
    case IDC_GAME_DIR:
        return "Select the game (mod) you want to use with Quake3.";
    case IDC_EXTRA_ARGS:
        return "Enter any extra command line arguments you want to pass to Quake3.";
    case IDC_CMD_MENU:
        return "Insert useful commands to the command line.";
    case IDC_USE_MAP_CYCLE:
        return "Use a Map Cycle";
    case IDC_EXIT_ON_LAUNCH:
        return "Close Kroveth when Quake3 is launched";
    case IDC_SAVE_ON_EXIT:
        return "Save current settings when Kroveth is closed";
    default:
        return {};
    }
}

std::string_view GameTabToolTip(int id)
{
    switch (id) {
    case IDC_GT_HOST_MENU:
        return "Lets you select an entry from the address book";
    case IDC_GT_HOST_NAME:
        return "Name of server to connect to, or your hostname!";
    case IDC_GT_SERVER:
        return "Create a new game";
    case IDC_GT_CLIENT:
        return "Join a game";
    case IDC_GT_FRAG:
        return "Set the frag limit (0 = none)";
    case IDC_GT_TIME:
        return "Set the time limit (0 = none)";
    case IDC_GT_CAPTURE:
        return "Set the CTF flag-capture limit (0 = none)";
    case IDC_GT_CLIENTS:
        return "Set max number of clients allowed to connect";
    case IDC_GT_FFA:
        return "Set the game type to Free for All (FFA)";
    case IDC_GT_TOURNAMENT:
        return "Set the game type to 'Tournament' (Tourney)";
    case IDC_GT_SINGLE_PLAYER:
        return "Set the game type to 'Single Player' (SP)\nA dedicated server cannot host it: "
               "nobody "
               "could join.";
    case IDC_GT_TEAM_DM:
        return "Set the game type to 'Team Deathmatch' (TDM)";
    case IDC_GT_CTF:
        return "Set the game type to 'Capture the Flag' (CTF)";
    case IDC_GT_DEDICATED:
        return "Start a dedicated server";
    case IDC_GT_PURE:
        return "Only allow server-certified game meterial";
    // The engine announces only a dedicated server to the master server.
    case IDC_GT_PUBLIC:
        return "Show server in server browsers? (e.g. GameSpy)\nOnly a dedicated server is "
               "announced; "
               "a listen server cannot announce itself.";
    case IDC_GT_USE_PORT:
    case IDC_GT_PORT:
        return "Specify port to use (Default = 27960)";
    case IDC_GT_USE_PASSWORD:
    case IDC_GT_PASSWORD:
        return "Specify password";
    case IDC_GT_BOTS:
        return "Allow bots to join the game";
    case IDC_GT_RCON_PASSWORD:
        return "The password of the server's remote console (Launch menu, Server Console).\n"
               "Empty: the server has none.";
    default:
        return {};
    }
}
