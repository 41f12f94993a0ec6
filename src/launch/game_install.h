#pragma once

#include <string>
#include <string_view>

// What makes a folder a game folder and a file a program the launcher can start. Programs are
// named by options ("GameExe", "ServerExe") either by a name inside the game folder or by an
// absolute path, so that an engine installed elsewhere (/usr/lib/ioquake3/ioquake3) can serve
// a game folder of its own.

// The game's base folder in `folder`, upper-cased as the launcher names it: "BASEQ3", then
// "DEMOQ3", then "BASEOA" (OpenArena), each a folder found without regard to case. Empty when
// there is none.
std::string BaseFolderOf(std::string_view folder);

// The file a program option names: an absolute path as it is, anything else inside
// `gameFolder` (relative to the current directory when that is empty).
std::string ProgramPath(std::string_view program, std::string_view gameFolder);

// How a chosen program is written into its option: by its bare name when it lies directly in
// `gameFolder`, as the option is read relative to it; else by the path as chosen.
std::string ProgramOption(const std::string& chosen, std::string_view gameFolder);

// Why the program at `path` cannot be started, in a sentence that names it with `what` ("game
// program", "server program"): "The game program /x/q3 does not exist." or "... cannot be
// run." when it is not a regular file that may be run. Empty when it can be run. The path is
// matched on disk without regard to case, and links are followed.
std::string ProgramProblem(std::string_view what, std::string_view path);
