#include "widgets/about_box.h"
#include "widgets/installed_plugins_dlg.h"

#include "resources/ids.h"

namespace CS = ControlStyle;
using K = ControlKind;

// The about box and the list of installed plug-ins it opens, positions in dialog units as the
// windows were designed. The links start with their placeholder texts; the about box gives them
// their targets when it opens.
const DialogTemplate& aboutTemplate()
{
    static const DialogTemplate tpl{
        IDD_ABOUT,
        "About",
        212,
        229,
        DialogStyle::SystemMenu,
        {
            {IDOK, K::DefaultPushButton, "OK", 155, 207, 50, 14},
            {IDC_STATIC, K::Icon, "", 7, 7, 20, 20}, // the application's icon (IDR_MAINFRAME)
            {IDC_ABOUT_VERSION, K::Label, "Kroveth vX.X", 35, 15, 72, 8},
            {IDC_TEXT, K::Edit, "", 7, 34, 198, 108, CS::Multiline | CS::ReadOnly | CS::Centered},
            // The web and mail links keep their right edges, so a long address grows to the left.
            {IDC_ABOUT_WEB_LABEL, K::Label, "For the latest news and updates go to:", 7, 145, 122,
             8},
            {IDC_ABOUT_EMAIL_LABEL, K::Label, "Send bug reports, questions && sugestions to:", 7,
             170, 143, 8},
            {IDC_ABOUT_WEB, K::Label, "<web link>", 130, 155, 75, 8, CS::RightAligned},
            {IDC_ABOUT_EMAIL, K::Label, "<mail link>", 111, 180, 94, 8, CS::RightAligned},
            {IDC_ABOUT_CUSTOM_TEXT, K::Label, "<custom static text>", 7, 194, 109, 8, CS::Hidden},
            {IDC_ABOUT_CUSTOM_LINK, K::Label, "<custom link>", 122, 194, 83, 8,
             CS::RightAligned | CS::Hidden},
            {IDC_ABOUT_PLUGIN_INFO, K::PushButton, "Plug-in Info", 98, 207, 50, 14},
        }};
    return tpl;
}

const DialogTemplate& installedPluginsTemplate()
{
    static const DialogTemplate tpl{
        IDD_INSTALLED_PLUGINS,
        "Installed Plug-in's",
        198,
        186,
        DialogStyle::SystemMenu,
        {
            {IDOK, K::DefaultPushButton, "OK", 141, 165, 50, 14},
            {IDC_STATIC, K::Label, "Kroveth Plug-in's", 7, 7, 60, 13},
            {IDC_TEXT, K::Edit, "", 7, 20, 184, 138,
             CS::Multiline | CS::ReadOnly | CS::AutoVScroll | CS::VScroll},
        }};
    return tpl;
}
