#include "resources/dialogs.h"

#include "resources/ids.h"

namespace CS = ControlStyle;
using K = ControlKind;

const DialogTemplate& mainWindowTemplate()
{
    static const DialogTemplate tpl{
        IDD_KROVETH_DIALOG, "Kroveth", 297, 330,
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
            {IDC_GAME_DIR, K::ComboBox, "", 47, 284, 65, 93, CS::Sorted | CS::AutoHScroll | CS::VScroll},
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
        IDD_TEXT_PROMPT, "<Caption>", 257, 46, DialogStyle::SystemMenu,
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
        IDD_PROBLEM, "Kroveth Problem", 180, 159, DialogStyle::SystemMenu,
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
        IDD_COMMAND_LINE, "Quake3 Command Line", 303, 58, DialogStyle::SystemMenu,
        {
            {IDC_TEXT, K::Edit, "", 7, 7, 289, 14, CS::AutoHScroll},
            {IDC_COMMAND_LENGTH, K::Label, "", 7, 32, 103, 8},
            {IDOK, K::DefaultPushButton, "Launch", 191, 26, 50, 14},
            {IDCANCEL, K::PushButton, "Cancel", 246, 26, 50, 14},
            {IDC_COMMAND_WARNING, K::Label, "", 7, 44, 289, 8},
        }};
    return tpl;
}
