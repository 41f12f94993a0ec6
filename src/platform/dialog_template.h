#pragma once

#include <string_view>
#include <vector>

// What a dialog is made of, as plain data: the resources of every window are tables of these
// (resources/), and the dialog framework builds windows from them. Positions and sizes are in
// dialog units: a quarter of the font's average character width, an eighth of its height.

enum class ControlKind {
    GroupBox,
    Label,
    Icon,
    PushButton,
    DefaultPushButton,
    OwnerDrawButton, // a push button whose face its owner draws (menu buttons, links)
    CheckBox,
    RadioButton,
    Edit,
    ComboBox,
    ListBox,
    ListView, // rows of columns (a report view)
    TabControl,
    SpinButton,  // arrows that step the integer in the edit field before it
    EtchedLine,  // a horizontal separator
    Picture,     // an image scaled into the control's rectangle
    PictureGrid, // tiles of a picture over a caption, in rows that wrap
    ProgressBar, // how much of a task is done
};

namespace ControlStyle {
enum : unsigned {
    None = 0,
    Hidden = 1u << 0,
    Disabled = 1u << 1,
    Sorted = 1u << 2,       // combo and list boxes keep their entries in order, without case
    DropDownList = 1u << 3, // a combo box without an edit field
    Multiline = 1u << 4,
    ReadOnly = 1u << 5,
    AutoHScroll = 1u << 6,
    AutoVScroll = 1u << 7,
    VScroll = 1u << 8,
    Centered = 1u << 9, // text alignment
    RightAligned = 1u << 10,
    VCentered = 1u << 11,
    Group = 1u << 12, // starts a group of radio buttons
    Password = 1u << 13,
    Number = 1u << 14,
    NoTabStop = 1u << 15,
    WantReturn = 1u << 16,
    LeftText = 1u << 17,          // a check box with its text left of the box
    MultipleSelection = 1u << 18, // a list where several entries can be selected
};
}

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;
    int x, y, cx, cy;
    unsigned style = ControlStyle::None;
};

namespace DialogStyle {
enum : unsigned {
    None = 0,
    Child = 1u << 0,      // a page inside another dialog: no frame, no caption
    SystemMenu = 1u << 1, // a close box
    CenterOnScreen = 1u << 2,
};
}

struct DialogTemplate {
    int id;
    std::string_view caption;
    int cx, cy;
    unsigned style;
    std::vector<ControlTemplate> controls;
};

// The ids the dialogs share with the framework: the buttons that end a modal run.
enum DialogResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};
