#include "resources/dialogs.h"

#include "resources/ids.h"

namespace CS = ControlStyle;
using K = ControlKind;

const DialogTemplate& mainWindowTemplate()
{
    static const DialogTemplate tpl{
        IDD_KROVETH_DIALOG,
        "Kroveth",
        297,
        330,
        DialogStyle::SystemMenu | DialogStyle::CenterOnScreen,
        {
            {IDC_MAPDEMO_GROUP, K::GroupBox, "&Map/Demo", 5, 0, 287, 30},
            {IDC_MAP, K::ComboBox, "", 15, 10, 140, 81, CS::Sorted | CS::AutoHScroll | CS::VScroll},
            {IDC_RENAME, K::PushButton, "&Rename", 160, 10, 50, 14},
            {IDC_DELETE, K::PushButton, "&Delete", 215, 10, 50, 14},
            {IDC_MAP_MENU, K::OwnerDrawButton, ">", 270, 10, 13, 14},
            {IDC_TABS, K::TabControl, "", 5, 35, 287, 218},
            {IDC_PAGE_AREA, K::Label, "", 14, 55, 271, 193, CS::Hidden},
            {IDC_EXIT_ON_LAUNCH, K::CheckBox, "E&xit On Launch", 5, 257, 65, 10},
            {IDC_SAVE_ON_EXIT, K::CheckBox, "Save &On Exit", 77, 257, 57, 10},
            {IDC_USE_MAP_CYCLE, K::CheckBox, "Use Map Cycle", 141, 257, 64, 10},
            {IDC_STATIC, K::GroupBox, "Additional &Command Line Parameters", 5, 274, 287, 30},
            {IDC_STATIC, K::Label, "&Game Dir", 12, 284, 30, 8},
            {IDC_GAME_DIR, K::ComboBox, "", 47, 284, 65, 93,
             CS::Sorted | CS::AutoHScroll | CS::VScroll},
            {IDC_EXTRA_ARGS, K::ComboBox, "", 117, 284, 153, 60, CS::AutoHScroll | CS::VScroll},
            {IDC_CMD_MENU, K::OwnerDrawButton, ">", 274, 284, 13, 12},
            {IDC_EDIT_CONFIG, K::OwnerDrawButton, "&Edit <config>", 5, 311, 87, 14},
            {IDC_ABOUT, K::PushButton, "A&bout", 105, 311, 87, 14},
            {IDC_LAUNCH, K::OwnerDrawButton, "&Launch", 205, 311, 87, 14},
        }};
    return tpl;
}

const DialogTemplate& textPromptTemplate()
{
    static const DialogTemplate tpl{
        IDD_TEXT_PROMPT,
        "<Caption>",
        257,
        46,
        DialogStyle::SystemMenu,
        {
            {IDC_PROMPT_LABEL, K::Label, "<label>", 7, 7, 185, 16, CS::VCentered},
            {IDC_TEXT, K::Edit, "", 7, 25, 185, 14, CS::AutoHScroll},
            {IDOK, K::DefaultPushButton, "OK", 200, 7, 50, 14},
            {IDCANCEL, K::PushButton, "Cancel", 200, 25, 50, 14},
        }};
    return tpl;
}

const DialogTemplate& problemTemplate()
{
    static const DialogTemplate tpl{
        IDD_PROBLEM,
        "Kroveth Problem",
        180,
        159,
        DialogStyle::SystemMenu,
        {
            {IDOK, K::DefaultPushButton, "Close", 123, 138, 50, 14},
            {IDC_STATIC, K::Label, "Kroveth encountered a problem", 7, 7, 107, 8},
            {IDC_TEXT, K::Edit, "", 7, 20, 166, 113,
             CS::Multiline | CS::ReadOnly | CS::AutoVScroll | CS::VScroll},
        }};
    return tpl;
}

const DialogTemplate& commandLineTemplate()
{
    // Below the length, a line for the warning that the game would cut the command line short.
    static const DialogTemplate tpl{
        IDD_COMMAND_LINE,
        "Quake3 Command Line",
        303,
        72,
        DialogStyle::SystemMenu,
        {
            {IDC_TEXT, K::Edit, "", 7, 7, 289, 14, CS::AutoHScroll},
            {IDC_COMMAND_LENGTH, K::Label, "", 7, 32, 103, 8},
            {IDOK, K::DefaultPushButton, "Launch", 191, 26, 50, 14},
            {IDCANCEL, K::PushButton, "Cancel", 246, 26, 50, 14},
            {IDC_COMMAND_WARNING, K::Label, "", 7, 44, 289, 8},
            // The wrapper, environment or sandbox around the game.
            {IDC_COMMAND_RUNS_AS, K::Edit, "", 7, 56, 289, 12, CS::ReadOnly | CS::AutoHScroll},
        }};
    return tpl;
}

const DialogTemplate& gameSettingsTemplate()
{
    static const DialogTemplate tpl{
        IDD_GAME_SETTINGS,
        "",
        273,
        193,
        DialogStyle::Child,
        {
            {IDC_GT_LIMITS_GROUP, K::GroupBox, "Limits", 7, 3, 100, 70},
            {IDC_GT_FRAG_LABEL, K::Label, "&Frag:", 14, 17, 38, 8},
            {IDC_GT_FRAG, K::Edit, "", 54, 15, 32, 12, CS::Number},
            {IDC_GT_FRAG_SPIN, K::SpinButton, "", 86, 15, 11, 12},
            {IDC_GT_TIME_LABEL, K::Label, "&Time:", 14, 31, 38, 8},
            {IDC_GT_TIME, K::Edit, "", 54, 29, 32, 12, CS::Number},
            {IDC_GT_TIME_SPIN, K::SpinButton, "", 86, 29, 11, 12},
            {IDC_GT_CAPTURE_LABEL, K::Label, "Capt&ure:", 14, 45, 38, 8},
            {IDC_GT_CAPTURE, K::Edit, "", 54, 43, 32, 12, CS::Number},
            {IDC_GT_CAPTURE_SPIN, K::SpinButton, "", 86, 43, 11, 12},
            {IDC_GT_CLIENTS_LABEL, K::Label, "Client&s:", 14, 59, 38, 8},
            {IDC_GT_CLIENTS, K::Edit, "", 54, 57, 32, 12, CS::Number},
            {IDC_GT_CLIENTS_SPIN, K::SpinButton, "", 86, 57, 11, 12},
            {IDC_GT_GAME_TYPE_GROUP, K::GroupBox, "Game T&ype", 112, 3, 154, 70},
            {IDC_GT_FFA, K::RadioButton, "Free For All", 119, 15, 66, 10, CS::Group},
            {IDC_GT_TOURNAMENT, K::RadioButton, "Tournament ", 119, 29, 66, 10},
            {IDC_GT_SINGLE_PLAYER, K::RadioButton, "Single Player", 119, 43, 66, 10},
            {IDC_GT_TEAM_DM, K::RadioButton, "Team Deathmatch", 189, 15, 72, 10},
            {IDC_GT_CTF, K::RadioButton, "Capture the Flag", 189, 29, 72, 10},
            {IDC_GT_CUSTOM, K::RadioButton, "Custom", 189, 43, 38, 10},
            {IDC_GT_CUSTOM_TYPE, K::Edit, "", 229, 42, 28, 12, CS::Number},
            {IDC_STATIC, K::GroupBox, "&Hostname", 7, 77, 259, 45},
            {IDC_GT_HOST_NAME, K::ComboBox, "", 14, 89, 216, 80, CS::AutoHScroll | CS::VScroll},
            {IDC_GT_HOST_MENU, K::OwnerDrawButton, ">", 234, 89, 13, 13},
            {IDC_GT_SERVER, K::RadioButton, "Ser&ver", 14, 107, 45, 10, CS::Group},
            {IDC_GT_CLIENT, K::RadioButton, "Cl&ient", 64, 107, 45, 10},
            {IDC_GT_ADDRESS_BOOK, K::PushButton, "Address Boo&k", 186, 105, 72, 14},
            {IDC_STATIC, K::GroupBox, "Server Options", 7, 126, 259, 64},
            {IDC_GT_DEDICATED, K::CheckBox, "Dedic&ated", 14, 138, 72, 10},
            {IDC_GT_PURE, K::CheckBox, "Pure Server", 14, 150, 72, 10},
            {IDC_GT_PUBLIC, K::CheckBox, "Public Server (Show in Gamespy)", 14, 162, 140, 10},
            {IDC_GT_RCON_LABEL, K::Label, "R&con Password:", 156, 163, 60, 8},
            {IDC_GT_RCON_PASSWORD, K::Edit, "", 218, 161, 40, 12, CS::Password | CS::AutoHScroll},
            {IDC_GT_TEAM_BALANCE, K::CheckBox, "Team balancing", 92, 138, 76, 10},
            {IDC_GT_FRIENDLY_FIRE, K::CheckBox, "Friendly Fire", 92, 150, 76, 10},
            {IDC_GT_BOTS, K::CheckBox, "Enable Bots", 174, 138, 80, 10},
            {IDC_GT_CHEATS, K::CheckBox, "Enable Cheats", 174, 150, 80, 10},
            {IDC_GT_USE_PORT, K::CheckBox, "&Port:", 14, 175, 34, 10, CS::LeftText},
            {IDC_GT_PORT, K::Edit, "", 50, 173, 38, 12, CS::Number},
            {IDC_GT_USE_PASSWORD, K::CheckBox, "Pass&word:", 100, 175, 50, 10, CS::LeftText},
            {IDC_GT_PASSWORD, K::Edit, "", 152, 173, 80, 12, CS::Password | CS::AutoHScroll},
        }};
    return tpl;
}

const DialogTemplate& addressBookTemplate()
{
    static const DialogTemplate tpl{
        IDD_ADDRESS_BOOK,
        "Address Book",
        202,
        266,
        DialogStyle::SystemMenu,
        {
            {IDC_AB_LIST, K::ListBox, "", 7, 7, 134, 144, CS::VScroll},
            {IDC_AB_ADD, K::PushButton, "&Add", 148, 7, 47, 14},
            {IDC_AB_EDIT, K::PushButton, "&Edit", 148, 25, 47, 14},
            {IDC_AB_REMOVE, K::PushButton, "&Remove", 148, 43, 47, 14},
            {IDC_AB_CLEAR, K::PushButton, "&Clear", 148, 61, 47, 14},
            {IDC_AB_CONSOLE, K::PushButton, "Co&nsole...", 148, 79, 47, 14},
            // The game's own favourites, in its config.
            {IDC_AB_IMPORT, K::PushButton, "&Import...", 148, 97, 47, 14},
            {IDC_AB_EXPORT, K::PushButton, "E&xport...", 148, 115, 47, 14},
            // What each entry's server says about itself, asked
            // while the book is open.
            {IDC_AB_STATUS, K::ListView, "", 7, 155, 188, 80},
            {IDC_STATIC, K::EtchedLine, "", 7, 240, 188, 1},
            {IDOK, K::DefaultPushButton, "&OK", 91, 245, 50, 14},
            {IDCANCEL, K::PushButton, "&Cancel", 145, 245, 50, 14},
        }};
    return tpl;
}

const DialogTemplate& addServerTemplate()
{
    static const DialogTemplate tpl{
        IDD_ADD_SERVER,
        "Add Server",
        243,
        46,
        DialogStyle::SystemMenu,
        {
            {IDC_STATIC, K::Label, "Server &Alias", 7, 9, 52, 8},
            {IDC_AB_ALIAS, K::Edit, "", 60, 7, 120, 12, CS::AutoHScroll},
            {IDC_STATIC, K::Label, "Server &Address", 7, 27, 52, 8},
            {IDC_AB_ADDRESS, K::Edit, "", 60, 25, 120, 12, CS::AutoHScroll},
            {IDOK, K::DefaultPushButton, "OK", 186, 7, 50, 14},
            {IDCANCEL, K::PushButton, "Cancel", 186, 25, 50, 14},
        }};
    return tpl;
}

const DialogTemplate& docViewerTemplate()
{
    static const DialogTemplate tpl{IDD_DOC_VIEWER,
                                    "View Documentation",
                                    182,
                                    142,
                                    DialogStyle::SystemMenu,
                                    {
                                        {IDC_DOC_LIST, K::ListBox, "", 7, 7, 168, 110, CS::VScroll},
                                        {IDOK, K::DefaultPushButton, "View", 71, 121, 50, 14},
                                        {IDCANCEL, K::PushButton, "Cancel", 125, 121, 50, 14},
                                    }};
    return tpl;
}

const DialogTemplate& mapCycleTemplate()
{
    static const DialogTemplate tpl{
        IDD_MAP_CYCLE,
        "Map Cycle",
        257,
        252,
        DialogStyle::SystemMenu,
        {
            {IDC_STATIC, K::GroupBox, "Available Maps", 7, 3, 243, 100},
            {IDC_MC_MAPS, K::ListBox, "", 14, 15, 128, 82,
             CS::Sorted | CS::MultipleSelection | CS::VScroll},
            {IDC_MC_ADD, K::PushButton, "Add to Cycle", 150, 15, 93, 14},
            {IDC_STATIC, K::Label, "Note: Use a value of -1 to use limit's from the main window.",
             150, 34, 93, 26},
            {IDC_STATIC, K::Label, "Timelimit:", 150, 66, 62, 8},
            {IDC_MC_TIME, K::Edit, "", 214, 64, 29, 12, CS::Number},
            {IDC_STATIC, K::Label, "Frag/Capturelimit:", 150, 82, 62, 8},
            {IDC_MC_LIMIT, K::Edit, "", 214, 80, 29, 12, CS::Number},
            {IDC_STATIC, K::GroupBox, "Current Map Cycle", 7, 107, 243, 120},
            {IDC_MC_CYCLE, K::ListView, "", 14, 119, 170, 102, CS::MultipleSelection},
            {IDC_MC_REMOVE, K::PushButton, "Remove", 190, 119, 53, 14},
            {IDC_MC_APPLY, K::PushButton, "Apply Limits", 190, 137, 53, 14},
            {IDC_MC_UP, K::PushButton, "Move Up", 190, 155, 53, 14},
            {IDC_MC_DOWN, K::PushButton, "Move Down", 190, 173, 53, 14},
            {IDC_MC_BROWSE, K::PushButton, "&Browse Maps...", 7, 232, 70, 14, CS::Hidden},
            {IDC_MC_OK, K::DefaultPushButton, "OK", 143, 232, 50, 14},
            {IDC_MC_CANCEL, K::PushButton, "Cancel", 200, 232, 50, 14},
        }};
    return tpl;
}

const DialogTemplate& serverConsoleTemplate()
{
    static const DialogTemplate tpl{
        IDD_SERVER_CONSOLE,
        "Server Console",
        420,
        250,
        DialogStyle::SystemMenu,
        {
            {IDC_SC_OUTPUT, K::Edit, "", 7, 7, 250, 200,
             CS::Multiline | CS::ReadOnly | CS::VScroll | CS::NoTabStop},
            {IDC_SC_COMMAND, K::Edit, "", 7, 213, 198, 12, CS::AutoHScroll},
            {IDOK, K::DefaultPushButton, "&Send", 209, 212, 48, 14},
            {IDC_SC_PLAYERS, K::ListView, "", 264, 7, 149, 150},
            {IDC_SC_KICK, K::PushButton, "&Kick", 264, 161, 45, 14},
            {IDC_SC_SAY, K::PushButton, "Sa&y...", 313, 161, 45, 14},
            {IDC_SC_MAP, K::ComboBox, "", 264, 185, 100, 80,
             CS::AutoHScroll | CS::VScroll | CS::Sorted},
            {IDC_SC_CHANGE_MAP, K::PushButton, "Change &Map", 368, 184, 45, 14},
            {IDC_SC_STATE, K::Label, "", 264, 205, 149, 20},
            {IDCANCEL, K::PushButton, "Close", 363, 229, 50, 14},
        }};
    return tpl;
}

const DialogTemplate& rconPasswordTemplate()
{
    static const DialogTemplate tpl{
        IDD_RCON_PASSWORD,
        "Rcon Password",
        257,
        70,
        DialogStyle::SystemMenu,
        {
            {IDC_RP_LABEL, K::Label, "", 7, 7, 185, 24},
            {IDC_TEXT, K::Edit, "", 7, 33, 185, 12, CS::Password | CS::AutoHScroll},
            {IDC_RP_KEEP, K::CheckBox, "&Keep it in the password vault for this address", 7, 51,
             185, 10},
            {IDOK, K::DefaultPushButton, "OK", 200, 7, 50, 14},
            {IDCANCEL, K::PushButton, "Cancel", 200, 25, 50, 14},
        }};
    return tpl;
}

const DialogTemplate& mapsTemplate()
{
    static const DialogTemplate tpl{
        IDD_MAPS,
        "Maps",
        493,
        302,
        DialogStyle::SystemMenu | DialogStyle::CenterOnScreen,
        {
            {IDC_STATIC, K::Label, "&Search:", 7, 9, 28, 8},
            {IDC_MAPS_FILTER, K::Edit, "", 37, 7, 140, 12, CS::AutoHScroll},
            {IDC_STATIC, K::Label, "Game &type:", 186, 9, 40, 8},
            {IDC_MAPS_TYPE, K::ComboBox, "", 228, 7, 80, 120, CS::DropDownList | CS::VScroll},
            {IDC_MAPS_GRID, K::PictureGrid, "", 7, 24, 343, 252},
            {IDC_MAPS_PICTURE, K::Picture, "", 356, 24, 130, 91},
            {IDC_MAPS_TITLE, K::Label, "", 356, 119, 130, 18},
            {IDC_STATIC, K::Label, "File:", 356, 140, 46, 8},
            {IDC_MAPS_FILE, K::Label, "", 404, 140, 82, 8},
            {IDC_STATIC, K::Label, "Game types:", 356, 151, 46, 8},
            {IDC_MAPS_TYPES, K::Label, "", 404, 151, 82, 16},
            {IDC_STATIC, K::Label, "Bots:", 356, 169, 46, 8},
            {IDC_MAPS_BOTS, K::Label, "", 404, 169, 82, 24},
            {IDC_STATIC, K::Label, "Frag limit:", 356, 195, 46, 8},
            {IDC_MAPS_FRAGS, K::Label, "", 404, 195, 82, 8},
            {IDC_STATIC, K::Label, "Plays:", 356, 206, 46, 8},
            {IDC_MAPS_PLAYS, K::Label, "", 404, 206, 82, 24},
            {IDC_STATIC, K::Label, "Copies:", 356, 232, 46, 8},
            {IDC_MAPS_COPIES, K::Label, "", 404, 232, 82, 44},
            {IDC_MAPS_COUNT, K::Label, "", 7, 284, 200, 8},
            {IDOK, K::DefaultPushButton, "Choose", 382, 281, 50, 14},
            {IDCANCEL, K::PushButton, "Cancel", 436, 281, 50, 14},
        }};
    return tpl;
}

const DialogTemplate& findServersTemplate()
{
    static const DialogTemplate tpl{
        IDD_FIND_SERVERS,
        "Find Servers",
        460,
        292,
        DialogStyle::SystemMenu,
        {
            {IDC_FS_FILTER_LABEL, K::Label, "&Filter:", 7, 8, 24, 8},
            {IDC_FS_FILTER, K::Edit, "", 32, 6, 120, 12, CS::AutoHScroll},
            {IDC_FS_HIDE_EMPTY, K::CheckBox, "Hide &empty", 160, 7, 52, 10},
            {IDC_FS_HIDE_FULL, K::CheckBox, "Hide f&ull", 214, 7, 46, 10},
            {IDC_FS_HIDE_PASSWORD, K::CheckBox, "Hide &password-protected", 262, 7, 96, 10},
            {IDC_FS_MOD_ONLY, K::CheckBox, "&Chosen mod only", 360, 7, 93, 10},
            {IDC_FS_LIST, K::ListView, "", 7, 22, 446, 150},
            {IDC_STATIC, K::Label, "Rules", 7, 177, 100, 8},
            {IDC_FS_RULES, K::ListView, "", 7, 187, 220, 80},
            {IDC_STATIC, K::Label, "Players", 233, 177, 100, 8},
            {IDC_FS_PLAYERS, K::ListView, "", 233, 187, 220, 80},
            {IDC_FS_PROGRESS, K::ProgressBar, "", 7, 274, 50, 10},
            {IDC_FS_COUNT, K::Label, "", 61, 275, 124, 8},
            {IDC_FS_CONSOLE, K::PushButton, "Co&nsole...", 188, 272, 44, 14},
            {IDC_FS_REFRESH, K::PushButton, "&Refresh", 236, 272, 44, 14},
            {IDOK, K::DefaultPushButton, "&Join", 284, 272, 44, 14},
            {IDC_FS_ADD_TO_BOOK, K::PushButton, "&Add to Address Book", 332, 272, 74, 14},
            {IDCANCEL, K::PushButton, "Close", 410, 272, 43, 14},
        }};
    return tpl;
}
