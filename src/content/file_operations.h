#pragma once

#include <string>
#include <string_view>
#include <vector>

// The file-system side of renaming and deleting the player's maps and demos: finding a file,
// and the guards that keep every change inside the game folder. No windows here; the callers
// tell the player what happened.

// The mod name as a folder of the game folder: the text itself when it is a plain folder name,
// the empty string when it holds "/", "\\", a ".." segment or a control character (then the mod
// is treated as not entered for everything that builds paths from it).
std::string SafeGameDir(std::string_view gameDir);

// Whether a new name for a file is a plain file name: not empty, no "/" or "\\", not "." or
// "..", no control character.
bool IsPlainFileName(std::string_view name);

// Whether a file name is a demo the game recorded: it ends with ".dm3" or with ".dm_" and the
// protocol number the game records with (".dm_68" for Quake3 1.32, ".dm_71" for ioquake3 and
// OpenArena), without regard to case.
bool IsDemoFileName(std::string_view name);
// That ending as the name spells it (".dm3", ".DM_71"); empty when the name is no demo's.
std::string DemoExtension(std::string_view name);

// Whether the archive entry name (after its folder inside the archive has been cut) can be a
// map to offer: not empty, no double quote, no control character (CR, LF, tab...), no "/" or
// "\\". Such names could not be real maps, and they would break the command line or the scripts.
bool IsOfferableMapName(std::string_view name);

// The first of these that exists: gamePath/baseDir/subfolder/name, then
// gamePath/gameDir/subfolder/name (the latter only with a safe game dir); empty when neither.
// Folder and file names are matched without regard to case; the result is the path on disk.
// A folder in several spellings on disk ("Maps" beside "maps") is looked into in each, the
// engine's spelling first ("baseq3", "maps", "demos"; a mod's name as given).
std::string FindGameFile(std::string_view gamePath, std::string_view baseDir,
                         std::string_view gameDir, std::string_view subfolder,
                         std::string_view name);
// The same search over the engine's home folders (absolute) as well: the base folder in each
// home, then in the game folder; then the mod folder in each home, then in the game folder. A
// home's copy comes first because it is the one the game uses. Without homes it is the search
// above.
std::string FindGameFile(std::string_view gamePath, const std::vector<std::string>& homes,
                         std::string_view baseDir, std::string_view gameDir,
                         std::string_view subfolder, std::string_view name);
// The existing `name` below `subfolder` of one game directory (the base folder's or a mod's
// plain name): in each home first, then in the game folder; empty when none holds it or when
// the directory or the name is not a plain name.
std::string FindInGameDir(std::string_view gamePath, const std::vector<std::string>& homes,
                          std::string_view gameDir, std::string_view subfolder,
                          std::string_view name);

// Whether the file lies inside the game folder, once symbolic links in the folders above it
// are resolved (the file itself may be a link: deleting it removes the link, never its target).
bool IsInsideGameFolder(std::string_view path, std::string_view gamePath);
// The same for several folders that belong to the game (the game folder and the engine's home
// folders): inside one of them.
bool IsInsideGameFolders(std::string_view path, const std::vector<std::string>& gameFolders);

enum class RemoveResult { Removed, Refused, OutsideGameFolder };
// Deletes one file (a link is deleted, not followed) when it lies inside the game folder.
RemoveResult RemoveGameFile(std::string_view path, std::string_view gamePath);
// Deletes one file when it lies inside one of the game's folders; with a `trash` folder (see
// platform::HomeTrashFor) it is moved there instead.
RemoveResult RemoveGameFile(std::string_view path, const std::vector<std::string>& gameFolders,
                            const std::string& trash = {});

enum class RenameResult { Renamed, TargetExists, Refused };
// Renames a file without ever replacing another one, even one that appears between a check and
// the rename.
RenameResult RenameNoReplace(std::string_view oldPath, std::string_view newPath);

// A map or demo name (as the map box holds it, a map without ".bsp") in the spelling it has on
// disk, looked for in each home (the copies the game plays) and then the game folder (the
// current directory), in `gameDir` and then the base folder, in any spelling of the folders; the
// name as given when it is not there (inside an archive, say). A name with folders keeps them.
std::string SpellingOnDisk(const std::vector<std::string>& homes, std::string_view baseDir,
                           const std::string& gameDir, const std::string& map);

// The other files of a map: the regular files in the map's folder whose name is the map's stem,
// a dot and anything, compared without regard to case (q3dm1.aas, Q3DM1.NAV; not q3dm10.bsp).
// Full paths; the map file itself is not included.
std::vector<std::string> MapCompanionFiles(std::string_view mapPath);
