#pragma once

#include <string>
#include <string_view>
#include <vector>

// The programs of the engines a dedicated server is started with. The client programs of
// ioquake3 and OpenArena cannot become dedicated servers on Linux (with "+set dedicated 1" they
// still open a window and a renderer); each comes with a server program that can.

// The server program's name that belongs to a client program's file name: "ioquake3" gives
// "ioq3ded", "openarena" gives "openarena-server", and a name with an architecture suffix keeps
// it ("ioquake3.x86_64" gives "ioq3ded.x86_64", "openarena.x86_64" gives "oa_ded.x86_64", as
// the engines' own builds name them). Empty when the name is no known client.
std::string ServerProgramName(std::string_view clientFileName);

// The server program for the client program `client` (a path): first the server name in the
// client's own folder, then the bare server name ("ioq3ded", "openarena-server") in the client's
// folder and in `searchFolders`, as an executable file. Empty when the client is no known client
// program or no server program is found.
std::string FindServerProgram(const std::string& client,
                              const std::vector<std::string>& searchFolders);

// The folders of this machine a packaged server program is looked for in: $PATH's absolute
// entries, /usr/games and /usr/lib/ioquake3.
std::vector<std::string> SystemProgramFolders();

// Whether the program, started without "+set fs_basepath", already reads the game folder:
// it lies inside it (the engine's own base path is its program's folder), or it is one of the
// packaged OpenArena programs ("openarena", "openarena-server") and the game folder is the
// packaged data folder, which those programs mirror in a base path of their own that also
// holds the game's native modules (pointing them at the data folder itself loses those).
bool ProgramReadsGameFolder(const std::string& program, const std::string& gameFolder);

// The packaged OpenArena data folder.
inline constexpr std::string_view kPackagedOpenArenaData = "/usr/share/games/openarena";
