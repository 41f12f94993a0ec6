#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The launcher's own command line: "/load: <settings file>", "/map: <map file>", "/go", and
// "--servers", which opens the server browser once the window is up.
// Switches are found without regard to case, but on Linux only at the start of the argument
// text or after a blank, outside double quotes, and only when followed by the end of the text,
// a blank or a colon, because paths here are full of slashes ("/home/x/go/y.kvp" holds "/go").
// A value is the text after the first colon that follows the switch; a value in double quotes
// is taken whole without them, else it ends at the first blank. Values keep their case.

// The argument text: the arguments joined by single blanks, each one that holds a blank, and
// each value of a "/load:" or "/map:" switch, enclosed in double quotes. A file manager's
// "kroveth /map: <file> /go" thus gives the text `/map: "<file>" /go` that the file type
// commands always give, whatever the file is called.
std::string JoinArguments(const std::vector<std::string>& arguments);

bool HasSwitch(std::string_view text, std::string_view switchName, bool caseSensitive);
std::string GetSwitchValue(std::string_view text, std::string_view switchName, bool caseSensitive,
                           std::string_view separator);
// Removes the character from the start as long as the text starts with it, then from the end.
void TrimChar(std::string& text, std::string_view character);

struct StartupRequest {
    std::optional<std::string> load; // "/load" was given: its value (may be empty)
    std::optional<std::string> map;  // "/map" was given: the map's base name (folder and
                                     // extension cut off at "/" or "\\" and the last ".")
    std::string mapFile;             // the "/map" value as given (a file's path)
    bool go = false;                 // "/go" was given
    bool servers = false;            // "--servers": the server browser opens with the window
};

StartupRequest ParseStartupArguments(std::string_view text);

// The same from the program's own arguments, as a shell or a file manager passes them. A value
// is exactly one argument, whatever it holds (blanks, double quotes, text that looks like a
// switch): the one after "/load:" or "/map:" (or after "/load" or "/map" and a lone ":"), or
// the rest of an argument that starts with "/load:" or "/map:" ("/load:/home/me/my duel.kvp",
// as a shell passes /load:"...").
StartupRequest ParseStartupArgv(const std::vector<std::string>& arguments);

// What the launcher was started with: the command text of the Windows form, or the program's
// arguments.
struct StartupArguments {
    StartupArguments() = default;
    StartupArguments(std::string_view text) : request(ParseStartupArguments(text)) {}
    StartupArguments(const std::string& text) : request(ParseStartupArguments(text)) {}
    StartupArguments(const char* text) : request(ParseStartupArguments(text)) {}
    explicit StartupArguments(const std::vector<std::string>& arguments)
        : request(ParseStartupArgv(arguments))
    {
    }
    StartupRequest request;
};

// A "/load" or "/map" path as the launcher uses it: a relative one is taken relative to the
// folder the launcher was started in.
std::string StartupPath(std::string_view value, std::string_view startFolder);
