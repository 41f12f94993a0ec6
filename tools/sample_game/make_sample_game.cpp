// Builds the sandbox `make run` starts the launcher in: a small game folder (a base folder with
// loose maps, a pk3 holding another map, a demo, a config, a mod, the example plug-in, and a
// stand-in for the game's program that shows the command line it was given) and a settings
// folder that points at it.
//   make_sample_game <sandbox folder>
// An existing sandbox is left as it is, so what a player changed there survives the next run.
//   make_sample_game --use-game-folder <folder>
// instead remembers a real game folder in the player's own settings, as choosing it in the
// launcher would.
//   make_sample_game --openarena <sandbox folder> <data folder>
// instead makes a sandbox over an installed OpenArena (the folder that holds baseoa, read-only):
// a settings folder that points at it, the engine's home folder inside the sandbox, and a game
// program that starts OpenArena with that home folder, or shows its command line when the game
// itself is not installed.

#include "platform/paths.h"
#include "settings/settings_store.h"
#include "support/zip_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Enough of a map file's header for anything that peeks at it.
std::string fakeMap(const std::string& name)
{
    return std::string("IBSP\x2e\0\0\0", 8) + name;
}

const char* kGameStandIn = R"SH(#!/bin/sh
# Stands in for the game: shows what the launcher started it with.
{
    echo "Game started in: $(pwd)"
    printf 'Arguments:'
    for argument in "$@"; do printf ' [%s]' "$argument"; done
    echo
} | tee "$(dirname "$0")/last-launch.txt" >&2
)SH";

// The real game when it is installed, told to keep its files in the sandbox's home folder; the
// stand-in otherwise.
std::string openArenaProgram(const fs::path& home)
{
    std::string standIn = kGameStandIn;
    standIn.erase(0, standIn.find('\n') + 1); // its own "#!" line
    return "#!/bin/sh\n"
           "# Starts OpenArena with the sandbox's home folder, where the game writes its files.\n"
           "if [ -x /usr/games/openarena ]; then\n"
           "    exec /usr/games/openarena \"$@\" +set fs_homepath '" +
           home.string() + "'\nfi\n" + standIn;
}

// A folder named on the command line, absolute and without a trailing slash.
std::string folderArgument(const char* argument)
{
    std::string folder = fs::absolute(argument).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void makeExecutable(const fs::path& path)
{
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

int makeOpenArenaSandbox(const fs::path& sandbox, const fs::path& data)
{
    fs::path home = sandbox / "home" / ".openarena";
    // Named as Debian's OpenArena program, so that the launcher treats it as that one: it finds
    // its own data (no fs_basepath) and hosts a dedicated server on openarena-server.
    fs::path program = sandbox / "bin" / "openarena";
    if (!fs::exists(program)) {
        fs::create_directories(program.parent_path());
        write(program, openArenaProgram(home));
        makeExecutable(program);
    }
    SettingsStore settings((sandbox / "config" / "Kroveth").string(), "kroveth.ini");
    // The stand-in of earlier sandboxes had a name of its own.
    if (settings.GetOptionString("GameExe", "") == (sandbox / "openarena-game").string())
        settings.SetOptionString("GameExe", program.string());
    // What the player changed in the sandbox stays.
    for (const auto& [key, value] : {std::pair<const char*, std::string>{"Q3Path", data.string()},
                                     {"HomePath", home.string()},
                                     {"GameExe", program.string()}})
        if (settings.GetOptionString(key, "").empty())
            settings.SetOptionString(key, value);
    return settings.lastWriteFailed() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--use-game-folder") {
        SettingsStore settings(platform::settingsDirectory(), "kroveth.ini");
        settings.SetOptionString("Q3Path", folderArgument(argv[2]));
        return settings.lastWriteFailed() ? 1 : 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--openarena")
        return makeOpenArenaSandbox(folderArgument(argv[2]), folderArgument(argv[3]));
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s <sandbox folder> | --use-game-folder <folder> | "
                     "--openarena <sandbox folder> <data folder>\n",
                     argv[0]);
        return 2;
    }
    fs::path sandbox = fs::absolute(argv[1]);
    fs::path game = sandbox / "game";
    if (!fs::exists(game)) {
        write(game / "quake3.exe", kGameStandIn);
        makeExecutable(game / "quake3.exe");
        fs::path base = game / "baseq3";
        write(base / "maps" / "q3dm17.bsp", fakeMap("q3dm17"));
        write(base / "maps" / "sandbox_arena.bsp", fakeMap("sandbox_arena"));
        if (!writeZip((base / "pak0.pk3").string(),
                      {{"maps/q3dm6.bsp", fakeMap("q3dm6"), true},
                       {"levelshots/q3dm6.jpg", "JFIF", false},
                       {"scripts/arenas.txt", "{ map \"q3dm6\" }\n", true}})) {
            std::fprintf(stderr, "cannot write the sample archive\n");
            return 1;
        }
        write(base / "demos" / "sandbox_duel.dm3", std::string(64, '\0'));
        write(base / "autoexec.cfg", "seta name \"Sandbox\"\r\nseta com_maxfps 125\r\n");
        write(game / "sandmod" / "maps" / "sandmod_ctf.bsp", fakeMap("sandmod_ctf"));
        write(game / "sandmod" / "readme.txt", "A mod that exists only in the sandbox.\r\n");
        // An archive is what makes a folder a mod.
        if (!writeZip((game / "sandmod" / "pak0.pk3").string(),
                      {{"maps/sandmod_duel.bsp", fakeMap("sandmod_duel"), true}})) {
            std::fprintf(stderr, "cannot write the sample mod's archive\n");
            return 1;
        }
    }
    // The example plug-in, refreshed from the build at every run; the launcher asks before it
    // loads the new file.
    fs::path plugin = game / "KroPlugin" / "KroExample.so";
    std::error_code error;
    fs::create_directories(plugin.parent_path(), error);
    // Copied beside it and renamed into place: a launcher still running keeps its old copy.
    fs::path fresh = plugin.string() + ".new";
    if (!fs::exists(plugin) ||
        fs::last_write_time(plugin, error) < fs::last_write_time(KROVETH_EXAMPLE_PLUGIN)) {
        fs::copy_file(KROVETH_EXAMPLE_PLUGIN, fresh, fs::copy_options::overwrite_existing, error);
        if (!error)
            fs::rename(fresh, plugin, error);
    }
    if (error)
        std::fprintf(stderr, "cannot copy the example plug-in: %s\n", error.message().c_str());
    fs::path settingsFolder = sandbox / "config" / "Kroveth";
    SettingsStore settings(settingsFolder.string(), "kroveth.ini");
    if (settings.GetOptionString("Q3Path", "").empty())
        settings.SetOptionString("Q3Path", game.string());
    return 0;
}
