#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Engines of the game installed by the system's packages: ioquake3 and OpenArena put their
// programs on PATH or in /usr/games and their data under /usr/share/games. A launcher whose
// remembered folder lost the game offers these before asking for a folder.

struct InstalledEngine {
    std::string program;    // absolute path of the executable
    std::string dataFolder; // absolute path of the folder that holds the base folder
    std::string name;       // the program's name: "ioquake3", "ioq3ded", ...
};

// The programs looked for, in order: "ioquake3", "ioq3ded", "openarena", "openarena-server".
// Each is looked for as an executable regular file in the folders of `pathVariable` (a PATH
// value, ':' separated; empty and relative entries are skipped), then in `extraFolders`; the
// first location wins. A program is offered only when its data folder, the one named by its kind
// in `dataFolders` ("quake3" for the ioquake3 programs, "openarena" for OpenArena's), exists and
// holds the game's base folder ("baseq3" or "baseoa", without regard to case).
std::vector<InstalledEngine>
FindInstalledEngines(std::string_view pathVariable, const std::vector<std::string>& extraFolders,
                     const std::vector<std::pair<std::string, std::string>>& dataFolders);

// The search on this machine: $PATH, /usr/games and /usr/lib/ioquake3 (where Debian keeps
// ioquake3's programs), with the data in /usr/share/games/quake3 and /usr/share/games/openarena.
std::vector<InstalledEngine> FindSystemEngines();
