#include "launch/startup_arguments.h"

#include "platform/ascii.h"

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

bool sameText(std::string_view a, std::string_view b, bool caseSensitive)
{
    return caseSensitive ? a == b : platform::equalsNoCase(a, b);
}

// Where the switch stands as a switch of its own: at the start of the text or after a blank,
// outside double quotes, and followed by the end, a blank or a colon. A name that merely occurs
// inside a path ("/home/x/go/y.kvp") or a quoted value does not count. The position right
// after the name, npos when absent.
size_t findSwitch(std::string_view text, std::string_view switchName, bool caseSensitive,
                  std::string_view separator)
{
    if (switchName.empty())
        return npos;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || (i > 0 && text[i - 1] != ' '))
            continue;
        if (!sameText(text.substr(i, switchName.size()), switchName, caseSensitive))
            continue;
        size_t end = i + switchName.size();
        std::string_view rest = text.substr(end);
        if (rest.empty() || rest[0] == ' ' || rest[0] == ':' ||
            (!separator.empty() && rest.substr(0, separator.size()) == separator))
            return end;
    }
    return npos;
}

// The file name of a path without its folder, cut at the last '/' or '\\' wherever it stands.
std::string_view afterLastSeparator(std::string_view path)
{
    size_t pos = path.find_last_of("/\\");
    return pos == npos ? path : path.substr(pos + 1);
}

// The name without its last ".xxx"; a dot at the start (".bsp") is no extension.
std::string_view withoutExtension(std::string_view name)
{
    size_t pos = name.find_last_of('.');
    return pos == npos || pos == 0 ? name : name.substr(0, pos);
}

} // namespace

std::string JoinArguments(const std::vector<std::string>& arguments)
{
    std::string text;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            text += ' ';
        bool isValue = i > 0 && (sameText(arguments[i - 1], "/load:", false) ||
                                 sameText(arguments[i - 1], "/map:", false));
        if (isValue || arguments[i].find(' ') != std::string::npos)
            text += '"' + arguments[i] + '"';
        else
            text += arguments[i];
    }
    return text;
}

bool HasSwitch(std::string_view text, std::string_view switchName, bool caseSensitive)
{
    return findSwitch(text, switchName, caseSensitive, ":") != npos;
}

std::string GetSwitchValue(std::string_view text, std::string_view switchName, bool caseSensitive,
                           std::string_view separator)
{
    size_t after = findSwitch(text, switchName, caseSensitive, separator);
    if (after == npos)
        return {};
    size_t colon = text.find(separator, after);
    if (colon == npos)
        return {};
    std::string value(text.substr(colon + separator.size()));
    TrimChar(value, " ");
    if (!value.empty() && value[0] == '"') {
        size_t closing = value.find('"', 1);
        if (closing == std::string::npos)
            return value.substr(1);
        std::string inside = value.substr(0, closing);
        TrimChar(inside, "\"");
        return inside;
    }
    size_t blank = value.find(' ');
    if (blank != std::string::npos)
        value.resize(blank);
    return value;
}

void TrimChar(std::string& text, std::string_view character)
{
    if (character.empty())
        return;
    size_t start = 0;
    while (std::string_view(text).substr(start, character.size()) == character)
        start += character.size();
    text.erase(0, start);
    while (text.size() >= character.size() &&
           std::string_view(text).substr(text.size() - character.size()) == character)
        text.resize(text.size() - character.size());
}

StartupRequest ParseStartupArguments(std::string_view text)
{
    StartupRequest request;
    if (HasSwitch(text, "/load", false))
        request.load = GetSwitchValue(text, "/load", false, ":");
    if (HasSwitch(text, "/map", false)) {
        std::string value = GetSwitchValue(text, "/map", false, ":");
        request.map = std::string(withoutExtension(afterLastSeparator(value)));
        request.mapFile = value;
    }
    request.go = HasSwitch(text, "/go", false);
    request.servers = HasSwitch(text, "--servers", true);
    return request;
}

StartupRequest ParseStartupArgv(const std::vector<std::string>& arguments)
{
    StartupRequest request;
    auto mapName = [](std::string_view value) {
        return std::string(withoutExtension(afterLastSeparator(value)));
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (sameText(argument, "/go", false)) {
            request.go = true;
            continue;
        }
        if (argument == "--servers") {
            request.servers = true;
            continue;
        }
        for (std::string_view name : {std::string_view("/load"), std::string_view("/map")}) {
            if (argument.size() < name.size() ||
                !sameText(argument.substr(0, name.size()), name, false))
                continue;
            std::string_view rest = argument.substr(name.size());
            if (rest.empty() && i + 1 < arguments.size() && arguments[i + 1] == ":") {
                ++i; // "/load" ":" "file"
                rest = ":";
            }
            std::string value;
            if (rest == ":") {
                if (i + 1 < arguments.size())
                    value = arguments[++i];
            } else if (!rest.empty() && rest.front() == ':') {
                value = std::string(rest.substr(1));
            } else if (!rest.empty()) {
                continue; // "/loader": no switch of ours
            }
            if (name == "/load")
                request.load = std::move(value);
            else {
                request.map = mapName(value);
                request.mapFile = value;
            }
            break;
        }
    }
    return request;
}

std::string StartupPath(std::string_view value, std::string_view startFolder)
{
    if (value.empty() || value[0] == '/' || startFolder.empty())
        return std::string(value);
    std::string path(startFolder);
    if (path.back() != '/')
        path += '/';
    path += value;
    return path;
}
