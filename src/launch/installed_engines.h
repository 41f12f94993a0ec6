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

// ---- Engines in a sandbox: Flatpak apps and Snap packages -------------------------------------

// The Flatpak apps of the game: ioquake3 ("quake3" data) and OpenArena ("openarena").
inline constexpr std::string_view kIoquake3FlatpakApp = "org.ioquake3.ioquake3";
inline constexpr std::string_view kOpenArenaFlatpakApp = "ws.openarena.OpenArena";

enum class SandboxKind { None, Flatpak, Snap };

// What a program option names: Flatpak exports each app's command as
// "<installation>/exports/bin/<app-id>" (the installation being a folder named "flatpak", such as
// /var/lib/flatpak or ~/.local/share/flatpak), Snap as "/snap/bin/<name>".
struct SandboxedProgram {
    SandboxKind kind = SandboxKind::None;
    std::string appId;        // the Flatpak app id or the snap's name
    std::string installation; // the Flatpak installation folder; empty for a snap
};
SandboxedProgram SandboxOf(std::string_view program);

// Where the sandboxed engine keeps its home folders, as its own environment names them: Flatpak
// gives an app ~/.var/app/<app-id> with XDG_DATA_HOME and XDG_CONFIG_HOME its "data" and
// "config" folders (so ioquake3 keeps its files in data/Quake3, and OpenArena, which keeps
// ~/.openarena persistent there, in .openarena); a snap's HOME is ~/snap/<name>/current. Empty
// values without `home`.
struct SandboxHomes {
    std::string home;
    std::string xdgDataHome;   // empty: the default below `home`
    std::string xdgConfigHome; // empty: the default below `home`
};
SandboxHomes SandboxHomesOf(const SandboxedProgram& program, const char* home);

// The folders a Flatpak app reads and writes without a permission of its own: its own files in
// the installation and its folder ~/.var/app/<app-id>.
bool InsideSandboxFolders(const SandboxedProgram& program, const std::string& folder,
                          const char* home);

// A path of the host as the app sees it inside its sandbox: its own files
// ("<installation>/app/<app-id>/current/active/files/...") are mounted at /app; anything else
// keeps its path.
std::string PathInSandbox(const SandboxedProgram& program, const std::string& hostPath);

// Flatpak apps of the game in the installations (folders such as /var/lib/flatpak and
// ~/.local/share/flatpak), found by the .desktop file each exports into
// "<installation>/exports/share/applications/<app-id>.desktop"; the program is the exported
// command. Each is offered with the first folder that holds the game's base folder: the app's own
// home folders, then the app's files in the installation ("files/share/games/<kind>",
// "files/share/<kind>").
std::vector<InstalledEngine> FindFlatpakEngines(const std::vector<std::string>& installations,
                                                const char* home);

// Snap packages of the game: "ioquake3" and "openarena" in `snapBin` (/snap/bin), each with the
// first of its home folders (below ~/snap/<name>/current) or the system's data folder that holds
// the game's base folder.
std::vector<InstalledEngine>
FindSnapEngines(const std::string& snapBin, const char* home,
                const std::vector<std::pair<std::string, std::string>>& dataFolders);

// Whether the launcher itself runs inside a Flatpak sandbox: `infoFile` (/.flatpak-info) exists.
bool RunsInsideFlatpak(const std::string& infoFile = "/.flatpak-info");
