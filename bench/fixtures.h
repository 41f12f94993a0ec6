#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The game folders the catalogue benchmark walks, written once per run under a temporary
// folder. Everything derives from fixed seeds, so two runs time the same bytes.

// A folder of archives as the catalogue sees it, and what a walk over it must find.
struct CatalogueFolder {
    std::string label;           // as printed in the results
    std::string folder;          // holds the .pk3 files
    std::string looseMapsFolder; // a "maps" folder beside them, or empty
    size_t archives = 0;
    size_t entries = 0;      // over all archives
    size_t expectedMaps = 0; // .bsp entries in the archives plus loose .bsp files
    uint64_t bytes = 0;      // archive bytes on disk
};

// One archive of the entry-count sweep.
struct SweepArchive {
    size_t entries = 0;
    std::string path;
    size_t expectedMaps = 0;
    // How the writer recorded the entry count: Debian's minizip 1.1 stores 0xffff past 65,534
    // entries and writes zip64 records only past 4 GiB; newer writers add them past 65,534.
    bool zip64 = false;
    bool countSaturated = false;
};

// A game folder as the launcher finds it at start-up (the game's program and baseq3/ with its
// archives and loose maps), and a settings folder whose KrovethPerm.ini points the launcher there.
struct GameFolder {
    std::string gamePath;       // holds quake3.exe and baseq3/
    std::string configHome;     // XDG_CONFIG_HOME for the launcher
    std::string settingsFolder; // configHome + "/Kroveth"
    CatalogueFolder base;       // baseq3/ and baseq3/maps
};

struct BenchFixtures {
    std::string root;              // everything below is inside it
    CatalogueFolder smallArchives; // 1,000 archives of 20 to 40 entries, 200 loose maps
    CatalogueFolder largeArchives; // 5 archives of 20,000 entries
    std::vector<SweepArchive> sweep;
    // The launcher's start-up: a game of a few archives, and one whose base folder is the
    // 1,000-archive set above (the same files, so the walk and the launcher read the same bytes).
    GameFolder fewArchivesGame;
    GameFolder manyArchivesGame;
    // Start-ups over more and fewer archives of the same kind (100 and 5,000); their entries
    // carry a few bytes each, as the launcher reads only the archives' directories.
    std::vector<GameFolder> scaleGames;
};

// Writes all fixtures below `root`; throws std::runtime_error when an archive cannot be written.
BenchFixtures generateFixtures(const std::string& root);

// A second settings folder for `game` whose game program is `program` (an absolute path) and
// whose "Close On Launch" is on, so that `kroveth /go` starts the program and exits.
GameFolder makeLaunchSettings(const GameFolder& game, const std::string& program);
