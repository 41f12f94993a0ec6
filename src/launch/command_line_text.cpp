#include "launch/command_line_text.h"

#include "content/file_operations.h"
#include "platform/ascii.h"

std::string CollapseDoubleSpaces(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
    }
    return out;
}

std::string TidyCommandLine(const std::string& text)
{
    std::string out = CollapseDoubleSpaces(" " + text);
    if (!out.empty() && out.front() == ' ')
        out.erase(0, 1);
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

bool IsDemoName(std::string_view map)
{
    return IsDemoFileName(map);
}

bool FitsBetweenQuotes(std::string_view value)
{
    return value.find_first_of(std::string_view("\"\r\n\0", 4)) == std::string_view::npos &&
           (value.empty() || value.back() != '\\');
}

std::string UnquotableValueMessage(std::string_view what)
{
    std::string text(what);
    if (!text.empty())
        text[0] = platform::upperAscii(text[0]);
    return text + " holds a double quote or a line break, or ends with a backslash, which the "
                  "game would take as the end of the value and the start of console "
                  "commands.\n\nPlease correct it; the "
                  "game was not started.";
}

std::string ModPart(std::string_view gameDir)
{
    return "+set fs_game \"" + std::string(gameDir) + "\" ";
}

bool FitsServerInfo(std::string_view value)
{
    return value.find_first_of(";\\") == std::string_view::npos;
}

std::string ServerInfoValueMessage(std::string_view what)
{
    std::string text(what);
    if (!text.empty())
        text[0] = platform::upperAscii(text[0]);
    return text + " holds a semicolon or a backslash, which the game does not allow in a "
                  "server's settings: it would drop the value.\n\nPlease correct it; the game "
                  "was not started.";
}

std::string MapCommandName(std::string_view map)
{
    constexpr std::string_view kExtension = ".bsp";
    if (map.size() > kExtension.size() &&
        platform::equalsNoCase(map.substr(map.size() - kExtension.size()), kExtension))
        map.remove_suffix(kExtension.size());
    return std::string(map);
}

std::string MapCommandWord(MapCommandChoice choice)
{
    std::string word = choice.cheats ? "devmap " : "map ";
    return choice.singlePlayer ? "sp" + word : word;
}

std::string MapPart(std::string_view map, MapCommandChoice choice)
{
    if (IsDemoName(map))
        return "+demo \"" + std::string(map) + "\" ";
    return "+" + MapCommandWord(choice) + "\"" + MapCommandName(map) + "\" ";
}
