#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where a Quake III-engine game keeps its data on Linux. The engine reads from its install
// folder (often read-only, below /usr/share/games) and from a home folder where it writes its
// configs and keeps downloaded maps (~/.q3a, ~/.local/share/Quake3 and ~/.config/Quake3 for
// ioquake3, ~/.openarena for OpenArena); files in the home folder win over the install's. A
// game folder of the Windows kind has everything below one writable folder and no home.

struct GameLayout {
    std::string installPath; // absolute: the game folder, the launcher's current directory
    std::string baseDir;     // "BASEQ3", "DEMOQ3" or "BASEOA", matched on disk without case
    // The home folders, absolute, in the order their files win (the first wins over the next);
    // all of them win over the install folder.
    std::vector<std::string> homes;
};

// A game directory as the engine spells it when it opens it: the base folders in lower case
// ("baseq3", "baseoa", "demoq3", whatever case they are given in), any other name (a mod's) as
// given. Where a folder lies on disk in several spellings, this one is preferred.
std::string EngineSpelling(std::string_view gameDir);

// The home folders of the game whose base folder is `baseDir`. With `homeOption` (the option
// "HomePath") set, that folder alone, whether it exists yet or not. Otherwise the existing ones
// of the engine's usual places for that game; `home`, `xdgDataHome` and `xdgConfigHome` are
// the environment's values (empty or relative XDG values fall back to their defaults).
std::vector<std::string> HomeFolders(std::string_view homeOption, std::string_view baseDir,
                                     const char* home, const char* xdgDataHome,
                                     const char* xdgConfigHome);
// The home folder to create when the game has none yet: the option's, else the first usual
// place for the game (~/.q3a, or ~/.openarena for OpenArena); empty without a home directory.
std::string DefaultHomeFolder(std::string_view homeOption, std::string_view baseDir,
                              const char* home);

// The folders of the game as the engine searches them for a file: the chosen mod's (when
// `mod` is not empty) in each home, then in the install folder; then the base folder's, in the
// same order. Each is the folder's path on disk (case-insensitive match, as written when it
// does not exist).
struct SearchFolder {
    std::string path;
    bool inHome = false;
    bool isMod = false;
};
std::vector<SearchFolder> EngineSearchFolders(const GameLayout& layout, std::string_view mod);

// Whether a file may be written into the folder: it is writable, or it is missing and could be
// created below its nearest existing parent.
bool CanWriteInto(const std::string& folder);

// Where a script the game runs by name ("+exec kro_bmap.cfg") has to be written so that the
// engine runs that copy, and what could still win over it.
struct ScriptPlace {
    std::string folder; // empty: nowhere to write
    // Copies of the file the engine would run instead: loose files in folders that come before
    // `folder` and cannot be written, and files inside archives of folders before it ("<archive
    // path>" then "/" and the entry's name); the engine reads a folder's loose files before its
    // archives, so the archives of `folder` itself never win. Empty when the fresh copy runs.
    std::vector<std::string> winningCopies;
    // The archives that were opened to look for such copies, in the order the engine searches
    // them: only those of the folders searched before `folder`.
    std::vector<std::string> archivesRead;
};
// The place is the install's folder of the mod (when chosen) or else its base folder, as the
// launcher always wrote them when that folder is writable; else the first writable home folder
// of that kind (created when the script is written); a mod without any writable folder falls
// back to the base folders. When a folder searched before the place already holds a loose copy
// and can be written, the script goes there instead, where the engine finds it first.
ScriptPlace PlaceScript(const GameLayout& layout, std::string_view mod, std::string_view fileName);
