#pragma once

#include "launch/launch_wrapper.h"

#include <string>
#include <vector>

// The program the launcher starts for the game and with what, put together from the game's
// program and arguments, how the engine is installed (a Flatpak app runs through "flatpak run"),
// the player's wrapper and environment, and whether the launcher itself runs in a Flatpak
// sandbox (then everything runs on the host through "flatpak-spawn --host").

struct GameStartInput {
    std::string program; // the game's program, an absolute path
    std::vector<std::string> arguments;
    std::string gameFolder; // absolute
    std::string launchThrough;
    std::string environment;
    std::vector<std::string> searchFolders; // where bare program names are found ($PATH)
    bool insideFlatpak = false;
    const char* home = nullptr; // $HOME
};

struct GameStart {
    std::string program; // absolute, or a bare name the host finds (inside a Flatpak)
    std::vector<std::string> arguments;
    std::vector<EnvironmentChange> environment;
    // The folder a Flatpak app is allowed into for this run, when it lies outside the app's own.
    std::string grantedFolder;
    std::string error; // a message naming what is wrong; nothing is started then
};

// With neither option set and an engine outside any sandbox, the game's program and arguments as
// they are, with no environment change. A wrapper program or "flatpak" that cannot be found is
// an error naming it.
GameStart PlanGameStart(const GameStartInput& input);

// "The game's Flatpak app <id> may read and write <folder> for this run ..."
std::string GrantedFolderNotice(const std::string& appId, const std::string& folder);

// Whether the start is the game's program and arguments as they are, with no environment change.
bool StartsGameAsItIs(const GameStart& start, const std::string& program,
                      const std::vector<std::string>& arguments);

// The start as one line a POSIX shell runs the same way (PlanShellLine).
std::string GameStartShellLine(const GameStart& start, bool quoteAll);
