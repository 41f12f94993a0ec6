#pragma once

#include <string>
#include <string_view>
#include <vector>

// The mod folders of the game folder (the current directory), in byte order: every folder
// holding a ".pk3" archive, a ".dll" or ".so" file whose name contains "game" (a Windows or a
// Linux game library), or an entry named "vm" (each without regard to case), except the base
// folder and the plug-in folder "KroPlugin".
// Names keep their case as on disk.
std::vector<std::string> FindMods(std::string_view baseDir);
// The same for the folders of `root`: the game folder, or one of the engine's home folders.
std::vector<std::string> FindModsIn(std::string_view root, std::string_view baseDir);
// The mods of several such folders (the game folder, then the home folders): the first
// folder's, then what each next one adds: a name that a folder before listed, in any case, is
// not repeated, so the first folder's spelling is kept.
std::vector<std::string> FindModsInAll(const std::vector<std::string>& roots,
                                       std::string_view baseDir);
