#pragma once

#include <string>
#include <string_view>
#include <vector>

// Desktop entries (freedesktop "Desktop Entry Specification"): the launcher's menu entries for
// a set-up, and the escaping its file-type and link handlers share.

// A value as a desktop entry's string: backslashes and control characters escaped, and a
// leading blank kept from being trimmed.
std::string DesktopStringValue(std::string_view value);

// One argument of an Exec value before the string escaping above: an argument holding a reserved
// character (blank, tab, line end, " ' \ > < ~ | & ; $ * ? # ( ) `) goes in double quotes, inside
// which '"', '`', '$' and '\' are escaped with a backslash; a literal '%' is doubled so that it
// does not read as a field code.
std::string DesktopExecArgument(std::string_view argument);

// The Exec value of a program and its arguments, each escaped as above, then as a string.
std::string DesktopExecValue(const std::vector<std::string>& argv);

// A menu entry that starts the launcher with a profile and launches at once:
// `<launcher> /load: <profile> /go`. `name` is what the menu shows.
std::string DesktopShortcutContent(std::string_view name, const std::string& launcher,
                                   const std::string& profile);

// The file name a shortcut of a profile is offered under: "kroveth-<profile>.desktop", the
// profile's name without its folder and extension, in lower case, anything but letters, digits,
// '_' and '.' as '-'.
std::string DesktopShortcutFileName(std::string_view profile);

// Writes the entry whole or not at all, never through a link at the chosen name; runnable by
// its owner, as desktops ask of an entry outside the menu folders before they start it.
bool WriteDesktopShortcut(const std::string& file, const std::string& content);
