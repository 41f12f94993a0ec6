#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

// The game's command line as a function of plain values: the window gathers them from its
// controls, tabs and plug-ins, and this puts them in the order the engine needs.

struct LaunchCommand {
    // Where the engine is to read the game: "+set fs_basepath" when the program does not read
    // the game folder by itself (empty: not needed), "+set fs_homepath" when the player named
    // the engine's home folder.
    std::string basePath;
    std::string homePath;
    std::string mod;       // the Game Dir, as it goes into "+set fs_game"; empty for none
    std::string beforeMap; // the game-settings tab's before-map text, then each plug-in's
    // The server the engine is to be: 0 none (a client or a listen server), 1 a dedicated
    // server, 2 a dedicated server that announces itself to the master servers. The engine
    // reads these before it runs any script, so they go on the command line.
    int dedicated = 0;
    int netPort = -1;    // "+set net_port"; -1 for the engine's default
    std::string mapPart; // "+map ...", "+exec kro_mapcycle.cfg ", or empty
    std::string afterMap;
    std::string extraArgs;
};

// The command text: base and home path first (the engine takes them before anything else),
// the mod, the before-map text, the dedicated mode and the port, the map part, the after-map
// text and the extra arguments, tidied as every command line is.
std::string AssembleCommandLine(const LaunchCommand& command);
// The arguments the program is started with: that text split as the game would split it.
std::vector<std::string> LaunchArguments(const LaunchCommand& command);

// The cvars a command text sets itself with "+set", "+seta", "+sets" or "+setu", in lower case
// (the engine's cvar names ignore case).
std::set<std::string> CvarsSetBy(std::string_view commandText);
