#include "gametab/server_script.h"

#include "platform/ascii.h"

namespace {

std::string quoted(std::string_view value)
{
    return "\"" + std::string(value) + "\"";
}
std::string onOff(bool value)
{
    return value ? "1" : "0";
}

} // namespace

std::string ServerScriptPath(std::string_view baseDir)
{
    std::string path(baseDir);
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path + std::string(kServerScriptName);
}

std::vector<std::string> ServerScriptLines(const GameSettings& s, std::string_view masterServer)
{
    std::vector<std::string> lines;
    lines.push_back("set sv_pure " + onOff(s.pureServer));
    lines.push_back("set g_gametype " + std::to_string(EffectiveGameType(s)));
    if (s.publicServer)
        lines.push_back("set sv_master2 " + quoted(masterServer));
    lines.push_back("set sv_cheats " + onOff(s.cheats));
    lines.push_back("set bot_enable " + onOff(s.bots));
    lines.push_back("set g_teamForceBalance " + onOff(s.teamBalance));
    lines.push_back("set g_friendlyFire " + onOff(s.friendlyFire));
    lines.push_back("set sv_hostname " +
                    quoted(s.hostName.empty() ? "Kroveth Server" : s.hostName));
    if (s.dedicated)
        lines.push_back("set dedicated 1");
    if (s.usePort)
        lines.push_back("set port " + std::to_string(s.port));
    if (s.fragLimit >= 0 && s.gameType != CaptureTheFlag)
        lines.push_back("set fraglimit " + std::to_string(s.fragLimit));
    if (s.maxClients >= 0)
        lines.push_back("set sv_maxclients " + std::to_string(s.maxClients));
    if (s.timeLimit >= 0)
        lines.push_back("set timelimit " + std::to_string(s.timeLimit));
    if (s.gameType == CaptureTheFlag && s.captureLimit >= 0)
        lines.push_back("set capturelimit " + std::to_string(s.captureLimit));
    return lines;
}

std::vector<std::string> ServerPasswordLines(std::string_view password)
{
    return {"set password " + quoted(password), "set g_password " + quoted(password)};
}

std::string ServerRconPasswordLine(std::string_view password)
{
    return "set rconpassword " + quoted(password);
}

std::string ScriptText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string ScriptLineCvar(std::string_view line)
{
    for (std::string_view command : {"set ", "seta ", "sets ", "setu "}) {
        if (line.size() <= command.size() ||
            !platform::equalsNoCase(line.substr(0, command.size()), command))
            continue;
        std::string_view name = line.substr(command.size());
        return platform::lowerCopy(name.substr(0, name.find(' ')));
    }
    return {};
}

std::string DefaultMasterServer(std::string_view baseDir)
{
    return platform::equalsNoCase(baseDir, "BASEOA") ? "dpmaster.deathmask.net"
                                                     : "master.ioquake3.org";
}

std::string ClientFragment(const GameSettings& s, std::string_view address)
{
    std::string text;
    if (s.usePassword)
        text += "+set password " + quoted(s.password) + " ";
    if (!address.empty()) {
        text += "+connect " + quoted(address);
        if (s.usePort)
            text += ":" + std::to_string(s.port);
        text += " ";
    }
    return text;
}

PureChoice ServerPureChoice(const GameSettings& s, std::string_view gameDir, bool pureConfirm)
{
    if (gameDir.empty())
        return s.pureServer ? PureChoice::On : PureChoice::Off;
    if (!s.pureServer)
        return PureChoice::Off;
    return pureConfirm ? PureChoice::AskToTurnOff : PureChoice::On;
}

std::string ServerFragment(const GameSettings& s, std::string_view masterServer, bool pureOff)
{
    auto set = [](std::string_view name, std::string_view value) {
        return "+set " + std::string(name) + " " + std::string(value) + " ";
    };
    std::string text = set("sv_pure", onOff(s.pureServer));
    if (s.publicServer)
        text += "+seta sv_master2 " + quoted(masterServer) + " ";
    text += set("sv_pure", onOff(!pureOff));
    text += set("sv_cheats", onOff(s.cheats));
    text += set("bot_enable", onOff(s.bots));
    text += set("g_teamForceBalance", onOff(s.teamBalance));
    text += set("g_friendlyFire", onOff(s.friendlyFire));
    text += set("sv_hostname", quoted(s.hostName.empty() ? "Unnamed KroServer" : s.hostName));
    text += set(s.dedicated ? "dedicated" : "listen", "1");
    if (s.usePort)
        text += set("port", std::to_string(s.port));
    if (s.fragLimit >= 0 && s.gameType != CaptureTheFlag)
        text += set("fraglimit", std::to_string(s.fragLimit));
    // "maxclients" as it always was, and the engine's own name, which is what limits a server.
    if (s.maxClients >= 0)
        text += set("maxclients", std::to_string(s.maxClients)) +
                set("sv_maxclients", std::to_string(s.maxClients));
    if (s.timeLimit >= 0)
        text += set("timelimit", std::to_string(s.timeLimit));
    if (s.gameType == CaptureTheFlag && s.captureLimit >= 0)
        text += set("capturelimit", std::to_string(s.captureLimit));
    text += set("g_gametype", std::to_string(EffectiveGameType(s)));
    if (s.usePassword)
        text += set("password", quoted(s.password)) + set("g_password", quoted(s.password));
    return text;
}
