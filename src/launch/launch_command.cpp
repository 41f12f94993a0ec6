#include "launch/launch_command.h"

#include "launch/command_line_text.h"
#include "launch/game_arguments.h"
#include "platform/ascii.h"
#include "platform/process.h"

namespace {

std::string setCommand(std::string_view name, std::string_view value, bool quoted)
{
    std::string text = "+set " + std::string(name) + " ";
    return text + (quoted ? "\"" + std::string(value) + "\"" : std::string(value)) + " ";
}

} // namespace

std::string AssembleCommandLine(const LaunchCommand& c)
{
    std::string s;
    if (!c.basePath.empty())
        s += setCommand("fs_basepath", c.basePath, true);
    if (!c.homePath.empty())
        s += setCommand("fs_homepath", c.homePath, true);
    if (!c.mod.empty())
        s += ModPart(c.mod);
    s += c.beforeMap;
    if (c.dedicated > 0)
        s += setCommand("dedicated", std::to_string(c.dedicated), false);
    if (c.netPort >= 0)
        s += setCommand("net_port", std::to_string(c.netPort), false);
    s += c.mapPart;
    s += c.afterMap;
    s += c.extraArgs;
    return TidyCommandLine(s);
}

std::vector<std::string> LaunchArguments(const LaunchCommand& command)
{
    return GameArguments(AssembleCommandLine(command));
}

std::set<std::string> CvarsSetBy(std::string_view commandText)
{
    std::set<std::string> names;
    std::vector<platform::CommandLineArgument> arguments = platform::splitCommandLine(commandText);
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        std::string command = platform::lowerCopy(arguments[i].text);
        if (command == "+set" || command == "+seta" || command == "+sets" || command == "+setu")
            names.insert(platform::lowerCopy(arguments[i + 1].text));
    }
    return names;
}
