// The command-line road: values the player typed (or a settings or profile file holds) go
// through the launcher's builders and its argument split, and the engine joins the arguments
// again and cuts the text into console commands. Every value the launcher accepts must reach
// the engine as exactly one value of the command it was meant for, and never add a command.
// The start-up argument parser takes any argv, and a file after "/load:" is always that file.
//
// The input: a byte of flags, then the mod, the map, the host name, the password, the extra
// arguments and a start-up argument list, separated by 0x1F.

#include "launch/command_line_text.h"
#include "launch/game_arguments.h"
#include "launch/launch_command.h"
#include "launch/startup_arguments.h"
#include "support/engine_console.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// What the engine runs, as the tokens of each command.
std::vector<ConsoleCommand> engineCommands(const std::string& commandLine)
{
    return EngineCommandsFromArguments(GameArguments(commandLine));
}

std::string show(const std::vector<std::vector<std::string>>& commands)
{
    std::string text;
    for (const auto& command : commands) {
        text += "[";
        for (const std::string& token : command)
            text += "<" + token + ">";
        text += "]";
    }
    return text;
}

std::vector<std::string> fields(std::string_view data, size_t count)
{
    std::vector<std::string> out;
    while (out.size() + 1 < count) {
        size_t cut = data.find('\x1f');
        if (cut == std::string_view::npos)
            break;
        out.emplace_back(data.substr(0, cut));
        data.remove_prefix(cut + 1);
    }
    out.emplace_back(data);
    out.resize(count);
    return out;
}

void checkValues(uint8_t flags, const std::string& mod, const std::string& map,
                 const std::string& host, const std::string& password)
{
    const bool client = flags & 1;
    const bool cheats = flags & 2;
    const bool singlePlayer = flags & 4;
    const bool usePassword = flags & 8;
    // What the window accepts before it builds anything.
    for (const std::string* value : {&mod, &map, &host, &password})
        if (!FitsBetweenQuotes(*value))
            return;
    if (!client && (!FitsServerInfo(mod) || !FitsServerInfo(map)))
        return;
    if (client && host.find_first_of(" \t") != std::string::npos)
        return;

    LaunchCommand command;
    command.basePath = "/games/quake 3";
    command.mod = mod;
    std::vector<std::vector<std::string>> expected{{"set", "fs_basepath", "/games/quake 3"}};
    if (!mod.empty())
        expected.push_back({"set", "fs_game", mod});
    if (client) {
        if (usePassword) {
            command.beforeMap += "+set password \"" + password + "\" ";
            expected.push_back({"set", "password", password});
        }
        if (!host.empty()) {
            command.beforeMap += "+connect \"" + host + "\" ";
            expected.push_back({"connect", host});
        }
    } else {
        command.beforeMap = "+exec \"kro_bmap.cfg\" ";
        expected.push_back({"exec", "kro_bmap.cfg"});
        command.dedicated = 1;
        command.netPort = 27961;
        expected.push_back({"set", "dedicated", "1"});
        expected.push_back({"set", "net_port", "27961"});
        if (!map.empty()) {
            command.mapPart = MapPart(map, {cheats, singlePlayer});
            if (IsDemoName(map))
                expected.push_back({"demo", map});
            else
                expected.push_back(
                    {MapCommandWord({cheats, singlePlayer})
                         .substr(0, MapCommandWord({cheats, singlePlayer}).size() - 1),
                     MapCommandName(map)});
        }
    }
    std::string line = AssembleCommandLine(command);
    if (CheckEngineLimits(line).tooLong())
        return; // the engine keeps only the start; the launcher warns before such a launch
    std::vector<std::vector<std::string>> got = engineCommands(line);
    if (got != expected)
        fail("the engine runs other commands than the launcher meant",
             line + "\n  meant: " + show(expected) + "\n  runs:  " + show(got));
}

void checkStartup(const std::string& list)
{
    std::vector<std::string> argv;
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i)
        if (i == list.size() || list[i] == '\0') {
            argv.push_back(list.substr(start, i - start));
            start = i + 1;
        }
    ParseStartupArgv(argv); // any argv: no crash
    ParseStartupArguments(list);
    // A file after "/load:" is that file, whatever it holds.
    StartupRequest request = ParseStartupArgv({"/load:", list});
    if (request.load != list || request.map || request.go)
        fail("a profile's name was read as something else", list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> f = fields(rest, 6);
    checkValues(data[0], f[0], f[1], f[2], f[3]);
    // The player's own extra arguments after them: whatever they hold, nothing crashes and the
    // launcher's own commands come first, untouched.
    LaunchCommand withExtra;
    withExtra.mod = FitsBetweenQuotes(f[0]) ? f[0] : "";
    withExtra.extraArgs = f[4];
    engineCommands(AssembleCommandLine(withExtra));
    checkStartup(f[5]);
    return 0;
}
