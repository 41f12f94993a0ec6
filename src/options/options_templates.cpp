#include "options/options_templates.h"

#include "options/options_ids.h"
#include "platform/dialog_template.h"

namespace {
namespace CS = ControlStyle;
using K = ControlKind;
constexpr int kStatic = -1;
} // namespace

// The controls come in their tab order; the group boxes of this page follow the check boxes
// they frame.
const DialogTemplate& optionsGeneralTemplate()
{
    static const DialogTemplate tpl{
        IDD_OPTIONS_GENERAL,
        "General",
        238,
        206,
        DialogStyle::Child,
        {
            {IDC_OPT_DEL_MAP_FILES, K::CheckBox, "Delete associate files with map (.bsp)", 17, 17,
             132, 10},
            {IDC_OPT_SCAN_PAK, K::CheckBox, "Scan pak files (.pk3) for maps", 17, 30, 109, 10},
            {IDC_OPT_CLEAR_HOSTS, K::PushButton, "Host Name History", 18, 90, 87, 14},
            {IDC_OPT_CLEAR_COMMAND_LINES, K::PushButton, "Command Line Hisory", 128, 90, 87, 14},
            {kStatic, K::GroupBox, "Clear", 7, 79, 224, 33},
            {kStatic, K::GroupBox, "Map Options", 7, 7, 224, 40},
            {kStatic, K::GroupBox, "Misc Options", 7, 50, 224, 26},
            {IDC_OPT_PURE_CONFIRM, K::CheckBox,
             "Prompt for sv_pure confirmation when a mod is selected", 23, 135, 191, 10,
             CS::Hidden},
            {IDC_OPT_AUTO_CYCLE, K::CheckBox, "Auto-Popup map cycle", 17, 62, 87, 10},
            {IDC_OPT_DELETE_TO_TRASH, K::CheckBox, "Deleted maps go to the &trash", 112, 62, 112,
             10},
            // The game this launcher starts and the program of its dedicated servers, where a
            // public server announces itself, and the engine's home folder.
            {IDC_OPT_GAME_GROUP, K::GroupBox, "Game", 7, 115, 224, 84},
            {IDC_OPT_GAME_PROGRAM_LABEL, K::Label, "Game &program:", 14, 128, 56, 8},
            {IDC_OPT_GAME_PROGRAM, K::Edit, "", 72, 126, 138, 12, CS::AutoHScroll},
            {IDC_OPT_GAME_PROGRAM_BROWSE, K::PushButton, "...", 214, 126, 11, 12},
            {IDC_OPT_SERVER_PROGRAM_LABEL, K::Label, "&Server program:", 14, 142, 56, 8},
            {IDC_OPT_SERVER_PROGRAM, K::Edit, "", 72, 140, 138, 12, CS::AutoHScroll},
            {IDC_OPT_SERVER_PROGRAM_BROWSE, K::PushButton, "...", 214, 140, 11, 12},
            {IDC_OPT_MASTER_SERVER_LABEL, K::Label, "&Master server:", 14, 156, 56, 8},
            {IDC_OPT_MASTER_SERVER, K::Edit, "", 72, 154, 153, 12, CS::AutoHScroll},
            {IDC_OPT_HOME_PATH_LABEL, K::Label, "&Home folder:", 14, 170, 56, 8},
            {IDC_OPT_HOME_PATH, K::Edit, "", 72, 168, 138, 12, CS::AutoHScroll},
            {IDC_OPT_HOME_PATH_BROWSE, K::PushButton, "...", 214, 168, 11, 12},
            // Further masters the server browser asks for their lists.
            {IDC_OPT_BROWSER_MASTERS_LABEL, K::Label, "Mo&re masters:", 14, 184, 56, 8},
            {IDC_OPT_BROWSER_MASTERS, K::Edit, "", 72, 182, 153, 12, CS::AutoHScroll},
        }};
    return tpl;
}

const DialogTemplate& optionsConfigTemplate()
{
    static const DialogTemplate tpl{
        IDD_OPTIONS_CONFIG,
        "Config",
        238,
        206,
        DialogStyle::Child,
        {
            {kStatic, K::GroupBox, "", 7, 7, 224, 125},
            {IDC_OPT_INCLUDE_COMMANDS, K::CheckBox,
             "When creating new configs &include these commands", 7, 7, 183, 10},
            {IDC_OPT_COMMANDS, K::Edit, "", 14, 19, 210, 104,
             CS::Multiline | CS::AutoVScroll | CS::WantReturn},
            {IDC_OPT_ASK_EXEC, K::CheckBox, "Ask to exec created config in autoexec.cfg", 7, 189,
             151, 10},
            {kStatic, K::GroupBox, "Program For Editing Config Files", 7, 138, 224, 44},
            {IDC_OPT_EDITOR_DEFAULT, K::RadioButton, "Default Program", 14, 149, 67, 10, CS::Group},
            {IDC_OPT_EDITOR_PROGRAM, K::RadioButton, "Use this program", 14, 161, 69, 10},
            {IDC_OPT_EDITOR, K::Edit, "", 85, 160, 126, 12, CS::AutoHScroll},
            {IDC_OPT_EDITOR_BROWSE, K::PushButton, "...", 214, 160, 11, 12},
        }};
    return tpl;
}

const DialogTemplate& optionsPluginTemplate()
{
    static const DialogTemplate tpl{
        IDD_OPTIONS_PLUGIN,
        "Plugin",
        238,
        206,
        DialogStyle::Child,
        {
            {kStatic, K::GroupBox, "Tab Sort Order", 7, 7, 224, 61},
            {IDC_OPT_SORT_NONE, K::RadioButton, "None", 16, 17, 33, 10, CS::Group},
            {IDC_OPT_SORT_FILE_NAME, K::RadioButton, "By Plugin File Name", 16, 28, 79, 10},
            {IDC_OPT_SORT_DIRECTORY, K::RadioButton, "By Plugin Directory", 16, 39, 75, 10},
            {IDC_OPT_SORT_CAPTION, K::RadioButton, "By Plugin Caption", 16, 50, 71, 10},
            // The plug-in files found and whether each may run: the one place a declined
            // plug-in can be allowed again.
            {IDC_OPT_PLUGIN_GROUP, K::GroupBox, "&Plug-ins Found", 7, 72, 224, 127},
            {IDC_OPT_PLUGIN_LIST, K::ListView, "", 14, 84, 210, 74},
            {IDC_OPT_PLUGIN_ALLOW, K::PushButton, "&Allow", 14, 163, 50, 14},
            {IDC_OPT_PLUGIN_DECLINE, K::PushButton, "&Decline", 68, 163, 50, 14},
            {IDC_OPT_PLUGIN_NOTE, K::Label, "Changes take effect the next time Kroveth starts.", 14,
             183, 210, 8},
        }};
    return tpl;
}
