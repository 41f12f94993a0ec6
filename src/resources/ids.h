#pragma once

// Dialog, control, icon and string ids of the launcher's resources.

enum DialogId : int {
    IDD_KROVETH_DIALOG = 102,
    IDD_COMMAND_LINE = 133,
    IDD_TEXT_PROMPT = 139,
    IDD_PROBLEM = 152,
};

enum IconId : int {
    IDR_MAINFRAME = 128,
};

enum ControlId : int {
    IDC_STATIC = -1,
    // main window
    IDC_MAPDEMO_GROUP = 1000,
    IDC_MAP = 1001,
    IDC_RENAME = 1002,
    IDC_DELETE = 1003,
    IDC_MAP_MENU = 1004,
    IDC_EDIT_CONFIG = 1005,
    IDC_ABOUT = 1006,
    IDC_LAUNCH = 1007,
    IDC_GAME_DIR = 1008,
    IDC_EXTRA_ARGS = 1009,
    IDC_CMD_MENU = 1010,
    IDC_TABS = 1011,
    IDC_PAGE_AREA = 1012,
    IDC_USE_MAP_CYCLE = 1019,
    IDC_EXIT_ON_LAUNCH = 1025,
    IDC_SAVE_ON_EXIT = 1026,
    // shared by several dialogs: the text of a prompt, the problem text
    IDC_TEXT = 1013,
    // text prompt
    IDC_PROMPT_LABEL = 1046,
    // command-line view
    IDC_COMMAND_LENGTH = 1096,
    IDC_COMMAND_WARNING = 1097,
};
