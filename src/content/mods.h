#pragma once

#include <string>
#include <string_view>
#include <vector>

// The mod folders of the game folder (the current directory), in byte order: every folder
// holding a ".pk3" archive, a ".dll" file whose name contains "game", or an entry named "vm"
// (each without regard to case), except the base folder and the plug-in folder "KroPlugin".
// Names keep their case as on disk.
std::vector<std::string> FindMods(std::string_view baseDir);
